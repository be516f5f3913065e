#include "support/capture_format.h"

#include "support/command_fields.h"
#include "support/command_names.h"

#include <cstdio>
#include <fstream>

// A field of a word, by the public header's mask and shift.
#define PSX_GTE_SUPPORT_FIELD_OF_(word, NAME) (((word) & PSX_GTE_##NAME##_MASK) >> PSX_GTE_##NAME##_SHIFT)

namespace psx::gte_support {

void write_register(psx_gte_state &s, int r, uint32_t v) {
    if (r < 32)
        psx_gte_write_data(&s, r, v);
    else
        psx_gte_write_ctrl(&s, r - 32, v);
}

uint32_t read_register(const psx_gte_state &s, int r) {
    return r < 32 ? psx_gte_read_data(&s, r) : psx_gte_read_ctrl(&s, r - 32);
}

const char *register_name(int r) {
    return r < 32 ? psx_gte_data_register_name(r) : psx_gte_control_register_name(r - 32);
}

CaptureLine parse_capture_line(const std::string &line) {
    CaptureLine out;
    char name[32] = {};
    int r = 0;
    unsigned v = 0;
    auto bad = [&](const char *why) {
        out.kind = CaptureLine::bad;
        out.error = why;
        return out;
    };
    auto reg = [&](CaptureLine::Kind kind) {
        if (r < 0 || r >= CAPTURE_REGISTERS)
            return bad("register number out of range");
        out.kind = kind;
        out.reg = r;
        out.value = v;
        return out;
    };
    if (line.rfind("----", 0) == 0) {
        const size_t at = line.find("GTE ");
        if (at == std::string::npos || std::sscanf(line.c_str() + at, "GTE 0x%x %31s", &out.op, name) != 2)
            return bad("group header without opcode");
        out.kind = CaptureLine::group;
        out.name = name;
    } else if (line.rfind("Test ", 0) == 0) {
        out.kind = CaptureLine::test;
        out.name = line.substr(5);
    } else if (std::sscanf(line.c_str(), "> r[%d] = 0x%x", &r, &v) == 2) {
        return reg(CaptureLine::write);
    } else if (std::sscanf(line.c_str(), "< r[%d] = 0x%x", &r, &v) == 2) {
        return reg(CaptureLine::read);
    } else if (line.rfind("GTE 0x", 0) == 0) {
        unsigned sf = 0, lm = 0, cv = 0, vec = 0, mx = 0, word = 0;
        int end = 0;
        if (std::sscanf(line.c_str(), "GTE 0x%x %31s (sf=%u, lm=%u, tx=%u, vx=%u, mx=%u%n", &out.op, name, &sf, &lm,
                        &cv, &vec, &mx, &end) != 7)
            return bad("malformed command line");
        out.word = PSX_GTE_COMMAND_WORD(out.op, sf, lm, mx, vec, cv);
        if (PSX_GTE_SUPPORT_FIELD_OF_(out.word, OPCODE) != out.op || PSX_GTE_SUPPORT_FIELD_OF_(out.word, SF) != sf ||
            PSX_GTE_SUPPORT_FIELD_OF_(out.word, LM) != lm || PSX_GTE_SUPPORT_FIELD_OF_(out.word, CV) != cv ||
            PSX_GTE_SUPPORT_FIELD_OF_(out.word, V) != vec || PSX_GTE_SUPPORT_FIELD_OF_(out.word, MX) != mx)
            return bad("command field out of range");
        if (std::sscanf(line.c_str() + end, ", word=0x%x", &word) == 1) {
            if (PSX_GTE_SUPPORT_FIELD_OF_(word, OPCODE) != out.op)
                return bad("command word does not match its opcode");
            out.word = word;
        }
        out.kind = CaptureLine::command;
        out.name = name;
    } else if (line.rfind("====", 0) == 0) {
        out.kind = CaptureLine::end;
    } else if (!line.empty()) {
        return bad("unrecognised line");
    }
    return out;
}

bool read_capture_file(const std::string &path, const std::function<bool(const CaptureLine &, long)> &take) {
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line;
    for (long n = 1; std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!take(parse_capture_line(line), n))
            break;
    }
    return true;
}

std::string capture_register_line(char direction, int r, uint32_t v) {
    char text[40];
    std::snprintf(text, sizeof text, "%c r[%d] = 0x%08x\n", direction, r, v);
    return text;
}

std::string capture_command_line(uint32_t word) {
    const uint32_t op = PSX_GTE_SUPPORT_FIELD_OF_(word, OPCODE);
    const std::string name = mnemonic(op);
    char text[160];
    int n = std::snprintf(text, sizeof text, "GTE 0x%02x %s (sf=%u, lm=%u, tx=%u, vx=%u, mx=%u", op,
                          name.empty() ? "UNRECOGNISED" : name.c_str(), PSX_GTE_SUPPORT_FIELD_OF_(word, SF),
                          PSX_GTE_SUPPORT_FIELD_OF_(word, LM), PSX_GTE_SUPPORT_FIELD_OF_(word, CV),
                          PSX_GTE_SUPPORT_FIELD_OF_(word, V), PSX_GTE_SUPPORT_FIELD_OF_(word, MX));
    if ((word & IGNORED_BITS) != 0)
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ", word=0x%08x", word);
    std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ")\n");
    return text;
}

} // namespace psx::gte_support

#undef PSX_GTE_SUPPORT_FIELD_OF_
