#include "tool/identify.h"

#include "document/identify.h"

namespace vwks::tool {
namespace {

ExitCode CodeOf(doc::Verdict verdict) {
    switch (verdict) {
        case doc::Verdict::Worksheet: return EXIT_OK;
        case doc::Verdict::NotReadable: return EXIT_NOT_READABLE;
        case doc::Verdict::NotWorksheet: return EXIT_NOT_WORKSHEET;
        case doc::Verdict::Version: return EXIT_VERSION;
        case doc::Verdict::Protected: return EXIT_PROTECTED;
        case doc::Verdict::Damaged: return EXIT_DAMAGED;
        case doc::Verdict::NoMemory: return EXIT_NO_MEMORY;
        case doc::Verdict::NoFilter: return EXIT_SEVERAL;
    }
    return EXIT_SEVERAL;
}

}  // namespace

Outcome IdentifyOne(const std::string& path, const HostOptions& host, bool json) {
    doc::IdentifyOptions options;
    options.settings.codePage = host.codePage;
    options.settings.optionWord = api::OptionWord(host);
    options.settings.filterPath = host.filterPath.empty() ? FindFilter() : host.filterPath;
    options.formatId = host.formatId;
    api::PinFilter(options.settings.filterPath);
    const doc::Identity id = doc::IdentifyFile(path, options);
    Outcome out;
    out.code = CodeOf(id.verdict);
    out.message = id.message;
    if (json) {
        nlohmann::ordered_json j = doc::IdentityJson(id);
        j["exit_code"] = out.code;
        out.output = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    } else {
        out.output = doc::IdentityLine(id) + "\n";
    }
    return out;
}

}  // namespace vwks::tool
