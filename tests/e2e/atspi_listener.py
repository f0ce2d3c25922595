#!/usr/bin/python3
"""A screen reader's ears: listens on the accessibility bus for what a screen reader hears
(text changes, caret moves, property changes, focus, and every other change of an object),
asks where each event's object stands, and writes each event as a JSON line.
When the stop file appears, it also writes what the tree shows of every text field of the
application named on its command line, and ends.

    atspi_listener.py <events out> <stop file> <application name>
"""
import json
import os
import sys

import pyatspi
from gi.repository import GLib

out = open(sys.argv[1], "w", buffering=1)
stop_file = sys.argv[2]
application = sys.argv[3]


def describe(accessible):
    try:
        return accessible.getRoleName(), accessible.name or ""
    except Exception:  # the object is gone
        return "?", "?"


def place_of(accessible):
    """Asks each object from the event's source up where it stands in its parent, as a screen
    reader does to say where the focus is: an interface that cannot find its own child shows."""
    depth = 0
    while accessible is not None and depth < 30:
        try:
            accessible.getIndexInParent()
            accessible = accessible.parent
        except Exception:  # the object is gone
            return
        depth += 1


def on_event(event):
    place_of(event.source)
    role, name = describe(event.source)
    out.write(json.dumps({"type": event.type, "role": role, "name": name,
                          "data": str(event.any_data)}) + "\n")


def text_of(accessible):
    try:
        text = accessible.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return None


def states_of(accessible):
    try:
        return sorted(pyatspi.stateToString(state) for state in accessible.getState().getStates())
    except Exception:
        return []


def tree(node, depth=0):
    role, name = describe(node)
    try:
        description = node.description or ""
    except Exception:
        description = "?"
    labels = []
    try:
        for relation in node.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                labels += [describe(relation.getTarget(i))[1]
                           for i in range(relation.getNTargets())]
    except Exception:
        pass
    yield {"type": "node", "depth": depth, "role": role, "name": name,
           "description": description, "states": states_of(node), "labelled_by": labels}
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from tree(child, depth + 1)


def fields(node):
    role, name = describe(node)
    if role in ("password text", "text", "entry"):
        yield {"type": "field", "role": role, "name": name, "data": text_of(node)}
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from fields(child)


def check_stop():
    if not os.path.exists(stop_file):
        return True
    desktop = pyatspi.Registry.getDesktop(0)
    out.write(json.dumps({"type": "applications", "data": [
        describe(desktop.getChildAtIndex(i))[1] for i in range(desktop.childCount)]}) + "\n")
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name.lower() == application.lower():
            for field in fields(app):
                out.write(json.dumps(field) + "\n")
            for found in tree(app):
                out.write(json.dumps(found) + "\n")
    pyatspi.Registry.stop()
    return False


pyatspi.Registry.registerEventListener(on_event, "object:", "focus:")
GLib.timeout_add(100, check_stop)
out.write(json.dumps({"type": "ready"}) + "\n")
pyatspi.Registry.start()
