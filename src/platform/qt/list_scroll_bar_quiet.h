#pragma once

// What the accessibility bus learns of a list's own scroll bars: nothing. The toolkit's list
// interface knows its items alone, so a client that reaches a scroll bar, or the frame the list
// keeps it in, from one of its events asks the list for a child it does not have (and the
// toolkit warns "Fix my children" on standard error). A screen reader tells where a list stands
// by its items.
namespace brennik {

// From now on no event of a list's scroll bars reaches the bus; every other event does, as
// before. Later calls change nothing.
void quietListScrollBars();

}  // namespace brennik
