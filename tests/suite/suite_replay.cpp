/*
 * Turns a suite file into cases and replays them through any Coprocessor, stopping each case at
 * its first mismatch. load reads both layouts into the same File, so the replay code doesn't
 * branch on the format, only on whether a case has optional keys. replay then hands each case to
 * replay_case, which resets the coprocessor and picks the check for the file's kind. Failures
 * travel back as false plus a text in `why`, and replay keeps only the first.
 */
#include "suite_replay.h"

#include "support/gzip.h"
#include "support/input_file.h"

#include <filesystem>
#include <numeric>
#include <stdexcept>

namespace suite {
namespace {

// Entries 0-31 of the write order are data registers and 32-63 control registers, so 40 writes
// control 8. The order matters because writing one register can change what another holds.
void load_initial(const File &file, const nlohmann::json &initial, Coprocessor &gte) {
    for (const int r : file.write_order) {
        if (r < 32)
            gte.write_data(r, initial["data"][r].get<uint32_t>());
        else
            gte.write_ctrl(r - 32, initial["ctrl"][r - 32].get<uint32_t>());
    }
}

// The 64 reads against `expected`; the first difference in `why`.
bool reads_match(const nlohmann::json &expected, Coprocessor &gte, const char *when, std::string &why) {
    for (int bank = 0; bank < 2; ++bank) {
        const nlohmann::json &values = expected[bank == 0 ? "data" : "ctrl"];
        for (int r = 0; r < 32; ++r) {
            const uint32_t got = bank == 0 ? gte.read_data(r) : gte.read_ctrl(r);
            if (got != values[r].get<uint32_t>()) {
                why = std::string(when) + ": " + (bank == 0 ? "data " : "ctrl ") + std::to_string(r) + " is " +
                      std::to_string(got) + ", expected " + std::to_string(values[r].get<uint32_t>());
                return false;
            }
        }
    }
    return true;
}

// The reads come before the cycles and vertices, so a wrong register is what `why` reports when
// several things differ.
bool command_case(const File &file, const nlohmann::json &c, Coprocessor &gte, std::string &why) {
    load_initial(file, c["initial"], gte);
    if (c.contains("before") && !reads_match(c["before"], gte, "before", why))
        return false;
    const uint32_t word = c["word"].get<uint32_t>();
    std::vector<Vertex> vertices;
    const bool reported = gte.command(word, vertices);
    if (!reads_match(c["final"], gte, "final", why))
        return false;
    const int64_t cycles = gte.cycles(word);
    // A negative count means the coprocessor cannot say, which passes.
    if (cycles >= 0 && cycles != c["cycles"].get<int64_t>()) {
        why = "cycles " + std::to_string(cycles);
        return false;
    }
    // Compares number, order and all five values of the calls, but only if the coprocessor reports
    // them and the case lists them.
    if (reported && c.contains("vertices") && c["vertices"].get<std::vector<Vertex>>() != vertices) {
        why = "vertex hook calls differ";
        return false;
    }
    return true;
}

// Operations run in sequence on the same registers, so each read sees the effect of the writes
// before it. `value` is what a write stores and what a read must return.
bool moves_case(const File &file, const nlohmann::json &c, Coprocessor &gte, std::string &why) {
    load_initial(file, c["initial"], gte);
    if (c.contains("before") && !reads_match(c["before"], gte, "before", why))
        return false;
    for (const nlohmann::json &op : c["operations"]) {
        const std::string kind = op["op"].get<std::string>();
        const int reg = op["reg"].get<int>();
        const uint32_t value = op["value"].get<uint32_t>();
        if (kind == "write_data") {
            gte.write_data(reg, value);
        } else if (kind == "write_ctrl") {
            gte.write_ctrl(reg, value);
        } else {
            const uint32_t got = kind == "read_data" ? gte.read_data(reg) : gte.read_ctrl(reg);
            if (got != value) {
                why = kind + " " + std::to_string(reg) + " gives " + std::to_string(got) + ", expected " +
                      std::to_string(value);
                return false;
            }
        }
    }
    return reads_match(c["final"], gte, "final", why);
}

bool divider_case(const nlohmann::json &c, Coprocessor &gte, std::string &why) {
    const int64_t q = gte.divide(c["n"].get<uint32_t>(), c["d"].get<uint32_t>());
    // -1 stands for no divider, so such a coprocessor passes every divider case.
    if (q >= 0 && q != c["quotient"].get<int64_t>()) {
        why = "quotient " + std::to_string(q);
        return false;
    }
    return true;
}

Kind kind_of(const std::string &file_name) {
    // rfind from position 0 tests for a prefix: "registers.json.gz" matches, while "MVMVA.json.gz"
    // falls through to command.
    if (file_name.rfind("registers.", 0) == 0)
        return Kind::registers;
    return file_name.rfind("divider.", 0) == 0 ? Kind::divider : Kind::command;
}

} // namespace

File load(const std::string &path) {
    std::string text, error;
    if (!psx::gte_support::read_gzip_file(path, psx::gte_support::DEFAULT_MAX_INPUT, text, error))
        throw std::runtime_error(error);
    File file;
    file.top = nlohmann::json::parse(text);
    std::iota(file.write_order.begin(), file.write_order.end(), 0);
    if (file.top.is_array()) {
        file.kind = kind_of(std::filesystem::path(path).filename().string());
        file.cases = std::move(file.top);
        file.top = nlohmann::json::array();
        return file;
    }
    file.format = 2;
    const std::string kind = file.top.at("kind").get<std::string>();
    file.kind = kind == "registers" ? Kind::registers : kind == "divider" ? Kind::divider : Kind::command;
    if (file.top.contains("write_order"))
        file.write_order = file.top["write_order"].get<std::array<int, 64>>();
    // Moved out before the erase, which would otherwise destroy the cases; `top` keeps the
    // remaining keys.
    file.cases = std::move(file.top["cases"]);
    file.top.erase("cases");
    return file;
}

// The reset keeps one case's registers from leaking into the next, and must precede any other
// call, since an implementation may create its state there.
bool replay_case(const File &file, const nlohmann::json &c, Coprocessor &gte, std::string &why) {
    gte.fresh();
    switch (file.kind) {
    case Kind::command: return command_case(file, c, gte, why);
    case Kind::registers: return moves_case(file, c, gte, why);
    default: return divider_case(c, gte, why);
    }
}

Result replay(const File &file, Coprocessor &gte, bool stop_at_first_failure) {
    Result result;
    for (const nlohmann::json &c : file.cases) {
        ++result.cases;
        std::string why;
        // The post-increment counts every failure but is 0 only for the first, so later ones leave
        // `first` alone.
        if (!replay_case(file, c, gte, why) && result.failed++ == 0) {
            result.first = c["name"].get<std::string>() + ": " + why;
            if (stop_at_first_failure)
                break;
        }
    }
    return result;
}

} // namespace suite
