// The headers of a safe file are not authenticated: every edit of them, field by field and in
// consistent pairs, must end in a refusal that writes nothing or in the very bytes that were
// locked, through the real archiver.
#include <functional>
#include <set>

#include "archiver/pkzip25_fixture.h"
#include "platform/processes/archiver_contract.h"

namespace brennik {
namespace {

namespace fs = std::filesystem;
using testing::ArchiverRun;
using testing::Pkzip25Test;
using testing::readTextFile;
using testing::writeTextFile;

std::uint64_t readLe(const std::string& bytes, std::size_t at, std::size_t size) {
    std::uint64_t v = 0;
    for (std::size_t i = size; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

void writeLe(std::string& bytes, std::size_t at, std::size_t size, std::uint64_t v) {
    for (std::size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A field of the archive: where it is, how wide, and its name ("local.method").
struct Field {
    std::string name;
    std::size_t at = 0;
    std::size_t size = 0;
};

// The archive's fields, read here by hand from the format's layout, independent of the reader.
class FieldMap {
  public:
    explicit FieldMap(const std::string& archive) : a_(archive) {
        central_ = archive.rfind("PK\x01\x02");
        end_ = archive.rfind("PK\x05\x06");
        const char* const local[] = {"signature", "version",    "flags",      "method",
                                     "time",      "date",       "crc",        "storedSize",
                                     "plainSize", "nameLength", "extraLength"};
        const std::size_t localSizes[] = {4, 2, 2, 2, 2, 2, 4, 4, 4, 2, 2};
        std::size_t at = 0;
        for (std::size_t i = 0; i < std::size(local); ++i) {
            add("local." + std::string(local[i]), at, localSizes[i]);
            at += localSizes[i];
        }
        std::size_t name = readLe(archive, 26, 2);
        addExtras("local.", 30 + name, readLe(archive, 28, 2));

        const char* const central[] = {
            "signature",     "madeBy",    "version",    "flags",     "method",     "time",
            "date",          "crc",       "storedSize", "plainSize", "nameLength", "extraLength",
            "commentLength", "diskStart", "internal",   "external",  "localOffset"};
        const std::size_t centralSizes[] = {4, 2, 2, 2, 2, 2, 2, 4, 4, 4, 2, 2, 2, 2, 2, 4, 4};
        at = central_;
        for (std::size_t i = 0; i < std::size(central); ++i) {
            add("central." + std::string(central[i]), at, centralSizes[i]);
            at += centralSizes[i];
        }
        std::size_t centralName = readLe(archive, central_ + 28, 2);
        addExtras("central.", central_ + 46 + centralName, readLe(archive, central_ + 30, 2));

        const char* const endFields[] = {"signature",       "disk",         "directoryDisk",
                                         "entriesHere",     "entries",      "directorySize",
                                         "directoryOffset", "commentLength"};
        const std::size_t endSizes[] = {4, 2, 2, 2, 2, 4, 4, 2};
        at = end_;
        for (std::size_t i = 0; i < std::size(endFields); ++i) {
            add("end." + std::string(endFields[i]), at, endSizes[i]);
            at += endSizes[i];
        }
    }

    const std::vector<Field>& fields() const { return fields_; }
    const Field& operator[](const std::string& name) const {
        for (const Field& f : fields_) {
            if (f.name == name) return f;
        }
        ADD_FAILURE() << "no field " << name;
        return fields_.front();
    }
    bool has(const std::string& name) const {
        return std::any_of(fields_.begin(), fields_.end(),
                           [&](const Field& f) { return f.name == name; });
    }

  private:
    void add(const std::string& name, std::size_t at, std::size_t size) {
        fields_.push_back({name, at, size});
    }
    // The extra fields of one header, by what each holds.
    void addExtras(const std::string& header, std::size_t at, std::size_t size) {
        const std::size_t end = at + size;
        while (at + 4 <= end) {
            std::uint64_t id = readLe(a_, at, 2);
            std::size_t body = readLe(a_, at + 2, 2);
            std::string kind = id == 0x9901   ? "aes"
                               : id == 0x5455 ? "timestamp"
                               : id == 0x6B62 ? "pieces"
                               : id == 0x0001 ? "zip64"
                                              : "extra" + std::to_string(id);
            std::string prefix = header + kind + ".";
            add(prefix + "id", at, 2);
            add(prefix + "size", at + 2, 2);
            std::size_t field = at + 4;
            if (kind == "aes") {
                add(prefix + "version", field, 2);
                add(prefix + "vendor", field + 2, 2);
                add(prefix + "strength", field + 4, 1);
                add(prefix + "method", field + 5, 2);
            } else if (kind == "timestamp") {
                add(prefix + "flags", field, 1);
                add(prefix + "modified", field + 1, 4);
            } else if (kind == "pieces") {
                add(prefix + "plainSize", field, 4);
                for (std::size_t i = 4; i + 4 <= body; i += 4) {
                    add(prefix + "stored" + std::to_string(i / 4 - 1), field + i, 4);
                }
            }
            at += 4 + body;
        }
    }

    const std::string& a_;
    std::size_t central_ = 0;
    std::size_t end_ = 0;
    std::vector<Field> fields_;
};

// The values an edit tries in a field that holds v: next to it, none, all ones, its top bit.
std::vector<std::uint64_t> editedValues(std::uint64_t v, std::size_t size) {
    const std::uint64_t all = size >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * size)) - 1;
    std::set<std::uint64_t> values{(v + 1) & all, (v - 1) & all, 0, all,
                                   v ^ (std::uint64_t{1} << (8 * size - 1))};
    values.erase(v);
    return {values.begin(), values.end()};
}

struct Edit {
    std::string name;
    std::function<void(std::string&)> apply;
};

class HeaderEditTest : public Pkzip25Test {
  protected:
    HeaderEditTest() {
        // Three pieces of 1 MiB and more, so that the extract takes them on all cores.
        std::string line = "the quarterly figures rose by four per cent; ";
        while (content_.size() < (std::size_t{5} << 19))
            content_ += line + std::to_string(content_.size());
        writeTextFile(doc("report.doc"), content_);
        ArchiverRun added = add("pw", "C:\\Docs\\report", "C:\\Docs\\report.doc");
        EXPECT_EQ(added.exitCode, 0) << added.errors;
        archive_ = readTextFile(doc("report.ZIP"));
        testing::makeFolder(doc("edited"));
    }

    // Extracts the edited archive: a refusal must leave nothing, a success the very bytes under
    // the very name.
    void expectRefusedOrTheVeryBytes(const Edit& edit) {
        std::string edited = archive_;
        edit.apply(edited);
        writeTextFile(doc("edited/report.ZIP"), edited);
        fs::remove_all(home() + "/Out");
        testing::makeFolder(home() + "/Out");
        ArchiverRun r = extract("pw", "C:\\Docs\\edited\\report.ZIP", home() + "/Out");
        std::vector<std::string> written;
        for (const auto& entry : fs::directory_iterator(home() + "/Out")) {
            written.push_back(entry.path().filename().string());
        }
        if (r.exitCode == 0) {
            ++accepted_;
            ASSERT_EQ(written, std::vector<std::string>{"report.doc"}) << edit.name;
            EXPECT_TRUE(readTextFile(home() + "/Out/report.doc") == content_)
                << edit.name << " wrote other bytes and said done";
        } else {
            EXPECT_TRUE(written.empty()) << edit.name << ": " << r.errors;
        }
    }

    std::string content_;
    std::string archive_;
    int accepted_ = 0;
};

TEST_F(HeaderEditTest, EveryFieldAloneAndInConsistentPairsIsRefusedOrGivesTheVeryBytes) {
    const FieldMap map(archive_);
    ASSERT_TRUE(map.has("central.pieces.stored2")) << "the archive has no hint of three pieces";
    ASSERT_FALSE(map.has("central.pieces.stored3"));
    std::vector<Edit> edits{{"unedited", [](std::string&) {}}};
    for (const Field& f : map.fields()) {
        for (std::uint64_t v : editedValues(readLe(archive_, f.at, f.size), f.size)) {
            edits.push_back({f.name + "=" + std::to_string(v),
                             [f, v](std::string& a) { writeLe(a, f.at, f.size, v); }});
        }
    }
    // The same field of both headers, edited alike.
    for (const Field& local : map.fields()) {
        if (local.name.rfind("local.", 0) != 0) continue;
        std::string twin = "central." + local.name.substr(6);
        if (!map.has(twin) || local.name == "local.signature") continue;
        const Field central = map[twin];
        for (std::uint64_t v : editedValues(readLe(archive_, local.at, local.size), local.size)) {
            edits.push_back({local.name + "+" + twin + "=" + std::to_string(v),
                             [local, central, v](std::string& a) {
                                 writeLe(a, local.at, local.size, v);
                                 writeLe(a, central.at, central.size, v);
                             }});
        }
    }
    // The method under the cipher and the sizes together: the stream would pass as the file.
    const std::uint64_t stored = readLe(archive_, map["central.storedSize"].at, 4);
    edits.push_back({"stored, with the stream's size", [&](std::string& a) {
                         for (const char* h : {"local.", "central."}) {
                             writeLe(a, map[h + std::string("aes.method")].at, 2, 0);
                             writeLe(a, map[h + std::string("plainSize")].at, 4, stored - 28);
                         }
                     }});
    // The data descriptor's flag in both headers, with and without the local sizes.
    for (bool sizesCleared : {false, true}) {
        edits.push_back({std::string("descriptor flag") + (sizesCleared ? ", sizes cleared" : ""),
                         [&, sizesCleared](std::string& a) {
                             for (const char* h : {"local.", "central."}) {
                                 const Field& flags = map[h + std::string("flags")];
                                 writeLe(a, flags.at, 2, readLe(a, flags.at, 2) | 0x0008);
                             }
                             if (!sizesCleared) return;
                             for (const char* f : {"local.storedSize", "local.plainSize"}) {
                                 writeLe(a, map[f].at, 4, 0);
                             }
                         }});
    }
    // The hint, moved by a byte between two pieces, and over two pieces where one stands.
    const Field first = map["central.pieces.stored0"];
    const Field second = map["central.pieces.stored1"];
    edits.push_back({"hint shifted by a byte", [first, second](std::string& a) {
                         writeLe(a, first.at, 4, readLe(a, first.at, 4) + 1);
                         writeLe(a, second.at, 4, readLe(a, second.at, 4) - 1);
                     }});
    edits.push_back({"hint of two pieces in one", [&](std::string& a) {
                         const Field plain = map["central.pieces.plainSize"];
                         const Field third = map["central.pieces.stored2"];
                         writeLe(a, plain.at, 4, readLe(a, plain.at, 4) * 2);
                         writeLe(a, first.at, 4, readLe(a, first.at, 4) + readLe(a, second.at, 4));
                         writeLe(a, second.at, 4, readLe(a, third.at, 4));
                         // The third size goes: the field, the header and the directory shrink.
                         a.erase(third.at, 4);
                         for (const char* f : {"central.pieces.size", "central.extraLength"}) {
                             writeLe(a, map[f].at, 2, readLe(a, map[f].at, 2) - 4);
                         }
                         const std::size_t endAt = a.rfind("PK\x05\x06");
                         writeLe(a, endAt + 12, 4, readLe(a, endAt + 12, 4) - 4);
                     }});
    // The local header's extra grows over the salt, its sizes shrinking to match.
    edits.push_back({"local extra over the salt", [&](std::string& a) {
                         const Field extra = map["local.extraLength"];
                         writeLe(a, extra.at, 2, readLe(a, extra.at, 2) + 16);
                         for (const char* f : {"local.storedSize", "central.storedSize"}) {
                             writeLe(a, map[f].at, 4, readLe(a, map[f].at, 4) - 16);
                         }
                     }});
    for (const Edit& edit : edits) expectRefusedOrTheVeryBytes(edit);
    // The unedited archive and edits of what carries no meaning for the bytes (times, the mode,
    // what made it) pass; the table holds both kinds.
    EXPECT_GT(accepted_, 1);
    EXPECT_LT(accepted_, static_cast<int>(edits.size()) / 2);
}

// The two headers are compared field by field, as the README says: a local header that differs
// from the directory in its sizes, CRC or flags, and directory flags or a disk no safe file
// has, are no safe file, whatever the bytes would be.
TEST_F(HeaderEditTest, HeadersThatDisagreeOrFlagsOfNoSafeFileAreRefusedAsSuch) {
    const FieldMap map(archive_);
    const struct {
        const char* field;
        std::uint64_t value;
    } cases[] = {
        {"local.crc", 1},
        {"local.storedSize", 0},
        {"local.plainSize", 0},
        {"local.flags", 0xFF},
        {"local.time", 0},
        {"local.aes.version", 1},
        {"local.timestamp.modified", 0},
        {"central.flags", 0x0881},
        {"central.flags", 0x0901},
        {"central.diskStart", 1},
    };
    for (const auto& c : cases) {
        std::string edited = archive_;
        writeLe(edited, map[c.field].at, map[c.field].size, c.value);
        writeTextFile(doc("edited/report.ZIP"), edited);
        fs::remove_all(home() + "/Out");
        testing::makeFolder(home() + "/Out");
        ArchiverRun r = extract("pw", "C:\\Docs\\edited\\report.ZIP", home() + "/Out");
        EXPECT_EQ(r.exitCode, exitCodeOf(ArchiverExit::NotASafeFile))
            << c.field << "=" << c.value << ": " << r.errors;
        EXPECT_TRUE(fs::is_empty(home() + "/Out")) << c.field;
    }
}

}  // namespace
}  // namespace brennik
