// A suite file from disk: gunzipped within its bound, then read strictly.
#include "support/gzip.h"
#include "support/input_file.h"
#include "support/suite_reader.h"

namespace psx::gte_support {

bool read_suite_file(const std::string &path, uint64_t limit, SuiteRead &out, std::string &error) {
    ReadingFile reading(path);
    std::string text;
    return read_gzip_file(path, limit, text, error) && parse_suite_text(text, path, out, error);
}

} // namespace psx::gte_support
