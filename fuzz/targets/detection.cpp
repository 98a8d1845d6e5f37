// Text that the clipboard, the Downloads folder, an agent or a history file hands to detection:
// the first piece is the web host it came from (or none), the second the text itself.

#include "Detection/Detection.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = Fuzz::pieces(data, size);
    const QString text = QString::fromUtf8(parts.last());
    const std::optional<QString> host =
        parts.size() > 1 ? std::optional<QString>(QString::fromUtf8(parts.first())) : std::nullopt;

    const QList<Detection> found = Detection::extract(text, host);
    for (const Detection &detection : found)
        Fuzz::check(detection.confidence >= 0 && detection.confidence <= 1, "confidence outside 0…1");
    Detection::analyze(text, host);
    Detection::parsePairs(text);
    Detection::hostFromText(text);
    const Detection one = Detection::detect(text);
    Detection::applyHostHint(one, host);
    return 0;
}

// The patterns are compiled (and the crypto library set up) at first use, which under the
// sanitizers takes longer than the time an input may: pay it before the first input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char sample[] = "export OPENAI_API_KEY=sk-proj-abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(sample), sizeof sample - 1);
    return 0;
}
