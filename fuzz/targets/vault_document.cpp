// The decrypted vault document as the store reads it, and the same bytes sealed and opened as a
// vault file: whatever a damaged or hostile file holds, decoding answers with an error or a
// document, and a document it accepts is written back as one that decodes to itself.

#include "FuzzSupport.h"
#include "Model/VaultFile.h"
#include "Model/VaultFileEncoder.h"
#include "Model/VaultJson.h"
#include "Model/VaultSealing.h"

namespace {

std::optional<VaultFile> decoded(const QByteArray &json)
{
    const Result<QJsonValue> value = VaultJson::parse(json);
    if (!value)
        return std::nullopt;
    Result<VaultFile> document = VaultFile::fromJson(*value);
    if (!document)
        return std::nullopt;
    return std::move(document).value();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const VaultKey key = *VaultKey::fromBytes(QByteArray(VaultKey::size, '\x5a'));
    const QByteArray json = Fuzz::bytes(data, size);

    if (const std::optional<VaultFile> document = decoded(json)) {
        // What the store writes back must read as the same document, by both writers.
        const std::optional<VaultFile> again = decoded(VaultJson::compactBytes(document->toJson()));
        Fuzz::check(again.has_value(), "a decoded document does not decode once written");
        const std::optional<VaultFile> third = decoded(VaultJson::compactBytes(again->toJson()));
        Fuzz::check(third == again, "writing a decoded document changes it");
        VaultFileEncoder encoder;
        Fuzz::check(decoded(encoder.encode(*again)) == again, "the store's encoder writes another document");
    }

    QByteArray copy = json;
    if (const Result<QByteArray> sealed = sealVaultJson(std::move(copy), key)) {
        const Result<VaultFile> opened = openVaultFile(*sealed, key);
        Fuzz::check(bool(opened) == decoded(json).has_value(), "opening a sealed document differs from decoding it");
    }
    return 0;
}

// The patterns are compiled (and the crypto library set up) at first use, which under the
// sanitizers takes longer than the time an input may: pay it before the first input.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const char sample[] = R"({"version":1,"items":[],"tombstones":[],"dismissedSuggestions":[]})";
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(sample), sizeof sample - 1);
    return 0;
}
