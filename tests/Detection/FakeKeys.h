#pragma once

#include <QString>

// Keys in the providers' formats that are plainly fake: the filler spells "FakeTestKeyNotReal"
// between digits, enough mixed characters that no placeholder test refuses it.
namespace FakeKeys {

inline QString filler(int length, const QString &alphabet = QStringLiteral("Fake0Test1Key2Not3Real4Only5Demo6"))
{
    QString out;
    for (int i = 0; i < length; ++i)
        out += alphabet.at(i % alphabet.size());
    return out;
}

inline QString hexFiller(int length) { return filler(length, QStringLiteral("fade0123456789abcFEED")); }
inline QString upperFiller(int length) { return filler(length, QStringLiteral("FAKE0TEST1KEY2NOT3REAL")); }

inline QString anthropic() { return QStringLiteral("sk-ant-api03-") + filler(80) + QStringLiteral("-AA"); }
inline QString openaiProject() { return QStringLiteral("sk-proj-") + filler(48); }
inline QString openaiServiceAccount() { return QStringLiteral("sk-svcacct-") + filler(48); }
inline QString openaiPlain() { return QStringLiteral("sk-") + filler(48); }
inline QString githubFineGrained() { return QStringLiteral("github_pat_11") + filler(20) + QStringLiteral("_") + filler(59); }
inline QString githubClassic() { return QStringLiteral("ghp_") + filler(36); }
inline QString githubOAuth() { return QStringLiteral("gho_") + filler(36); }
inline QString githubRefresh() { return QStringLiteral("ghr_") + filler(36); }
inline QString stripeLive() { return QStringLiteral("sk_live_") + filler(24); }
inline QString stripeRestrictedTest() { return QStringLiteral("rk_test_") + filler(24); }
inline QString stripeWebhook() { return QStringLiteral("whsec_") + filler(32); }
inline QString aws() { return QStringLiteral("AKIA") + upperFiller(16); }
inline QString awsTemporary() { return QStringLiteral("ASIA") + upperFiller(16); }
inline QString google() { return QStringLiteral("AIza") + filler(35); }
inline QString slackBot() { return QStringLiteral("xoxb-1234567890-9876543210-") + filler(24); }
inline QString slackUser() { return QStringLiteral("xoxp-1234567890-9876543210-") + filler(24); }
inline QString slackApp() { return QStringLiteral("xapp-1-A0123456789-") + filler(24); }
inline QString shopify() { return QStringLiteral("shpat_") + hexFiller(32); }
inline QString huggingface() { return QStringLiteral("hf_") + filler(34); }
inline QString npm() { return QStringLiteral("npm_") + filler(36); }
inline QString gitlab() { return QStringLiteral("glpat-") + filler(20); }
inline QString sendgrid() { return QStringLiteral("SG.") + filler(22) + QStringLiteral(".") + filler(43); }
inline QString resend() { return QStringLiteral("re_Fake0123_") + filler(24); }

inline QString pemBody()
{
    return QStringLiteral("RkFLRS1URVNULUtFWS1OT1QtUkVBTC0wMTIzNDU2Nzg5LWZha2UtdGVzdC1rZXk=\n"
                          "bm90LWEtcmVhbC1rZXktanVzdC1hLWZpeHR1cmUtZm9yLXRoZS10ZXN0cy0wMDAx\n");
}
inline QString pemPrivateKey()
{
    return QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\n") + pemBody() + QStringLiteral("-----END OPENSSH PRIVATE KEY-----");
}
inline QString pemCertificate()
{
    return QStringLiteral("-----BEGIN CERTIFICATE-----\n") + pemBody() + QStringLiteral("-----END CERTIFICATE-----");
}

// A JSON Web Token of a fake header and payload; the signature is filler.
inline QString jwt()
{
    return QStringLiteral("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiJmYWtlLXRlc3QtdXNlciJ9.") + filler(43);
}

} // namespace FakeKeys
