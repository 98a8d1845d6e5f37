// A vault file of any bytes: too short, not sealed with our key, sealed for another use. Opening
// answers with an error and never reads past what it was given.

#include "FuzzSupport.h"
#include "Model/VaultSealing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const VaultKey key = *VaultKey::fromBytes(QByteArray(VaultKey::size, '\x5a'));
    const QByteArray bytes = Fuzz::bytes(data, size);
    openVaultFile(bytes, key);
    VaultSealing::sealedBoxFromCombined(bytes);
    VaultSealing::open(bytes, key, QStringLiteral("secret:1"));
    return 0;
}
