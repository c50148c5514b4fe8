// fuzz_save_document — a save document (--import-save) through the save reader: it is taken or refused
// with a reason, and a save it takes writes a document that reads back to the same save.
#include "FuzzSupport.h"

#include "host/automation/SaveTransfer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::beginInput();
    nlohmann::json doc;
    SaveContent content;
    std::string error;
    if (!SaveTransfer::parseDocument(fuzzsupport::asText(data, size), doc, error) ||
        !SaveTransfer::fromJson(doc, content, error)) {
        if (error.empty()) {
            std::abort(); // a refused save must say why
        }
        return 0;
    }
    const nlohmann::ordered_json written = SaveTransfer::toJson(content);
    nlohmann::json back;
    SaveContent again;
    if (!SaveTransfer::parseDocument(written.dump(2), back, error) ||
        !SaveTransfer::fromJson(back, again, error) || SaveTransfer::toJson(again) != written) {
        std::abort();
    }
    return 0;
}
