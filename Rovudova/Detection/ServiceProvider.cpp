#include "Detection/ServiceProvider.h"

#include "Detection/KeyHeuristics.h"
#include "Model/ValueHash.h"
#include "Support/IcuRegex.h"
#include "Support/Text.h"

namespace {

const QString pemPrefix = QStringLiteral("-----BEGIN");

struct Row {
    ServiceProvider provider;
    QStringList searchLiterals;
};

// The issuers' published key formats. Prefixes are tried in order and the longest matching
// one wins, so OpenAI's plain "sk-" never takes an Anthropic or project key.
const QList<Row> &rows()
{
    static const QList<Row> table = [] {
        auto url = [](const char *address) { return std::optional<QUrl>(QUrl(QString::fromLatin1(address))); };
        auto expr = [](const char *pattern) { return std::optional<QString>(QString::fromLatin1(pattern)); };
        auto list = [](std::initializer_list<const char *> items) {
            QStringList out;
            for (const char *item : items)
                out.append(QString::fromLatin1(item));
            return out;
        };
        return QList<Row>{
            {{"anthropic", "Anthropic", "ANTHROPIC_API_KEY", SecretKind::apiKey, list({"sk-ant-"}),
              expr("sk-ant-[A-Za-z0-9_-]{30,}"), url("https://console.anthropic.com/settings/keys")},
             list({"sk-ant-"})},
            {{"openai", "OpenAI", "OPENAI_API_KEY", SecretKind::apiKey, list({"sk-proj-", "sk-svcacct-", "sk-"}),
              expr("sk-(?:proj-|svcacct-)?[A-Za-z0-9_-]{32,}"), url("https://platform.openai.com/api-keys")},
             list({"sk-"})},
            {{"github", "GitHub", "GITHUB_TOKEN", SecretKind::token, list({"github_pat_", "ghp_", "gho_", "ghu_", "ghs_"}),
              expr("github_pat_[A-Za-z0-9_]{60,}|gh[pousr]_[A-Za-z0-9]{36,}"), url("https://github.com/settings/tokens")},
             list({"github_pat_", "ghp_", "gho_", "ghu_", "ghs_", "ghr_"})},
            {{"stripe", "Stripe", "STRIPE_SECRET_KEY", SecretKind::apiKey,
              list({"sk_live_", "sk_test_", "rk_live_", "rk_test_", "whsec_"}),
              expr("(?:sk_live_|sk_test_|rk_live_|rk_test_|whsec_)[A-Za-z0-9]{20,}"), url("https://dashboard.stripe.com/apikeys")},
             list({"sk_live_", "sk_test_", "rk_live_", "rk_test_", "whsec_"})},
            {{"aws", "AWS", "AWS_ACCESS_KEY_ID", SecretKind::apiKey, list({"AKIA", "ASIA"}), expr("(?:AKIA|ASIA)[A-Z0-9]{16}"),
              url("https://console.aws.amazon.com/iam/home#/security_credentials")},
             list({"AKIA", "ASIA"})},
            {{"google", "Google / Gemini", "GEMINI_API_KEY", SecretKind::apiKey, list({"AIza"}), expr("AIza[A-Za-z0-9_-]{35}"),
              url("https://aistudio.google.com/app/apikey")},
             list({"AIza"})},
            // Bot and user tokens share the "xox" stem with workspace and session tokens; the
            // app-level "xapp-" token is listed but has its own stem, so it is never matched.
            {{"slack", "Slack", "SLACK_BOT_TOKEN", SecretKind::token, list({"xoxb-", "xoxp-", "xapp-"}),
              expr("xox[bpas]-[A-Za-z0-9-]{20,}"), url("https://api.slack.com/apps")},
             list({"xox"})},
            {{"shopify", "Shopify", "SHOPIFY_ACCESS_TOKEN", SecretKind::token, list({"shpat_", "shpss_", "shpca_", "shppa_"}),
              expr("shp(?:at|ss|ca|pa)_[a-fA-F0-9]{32}"), url("https://partners.shopify.com/")},
             list({"shp"})},
            {{"huggingface", "Hugging Face", "HF_TOKEN", SecretKind::token, list({"hf_"}), expr("hf_[A-Za-z0-9]{30,}"),
              url("https://huggingface.co/settings/tokens")},
             list({"hf_"})},
            {{"npm", "npm", "NPM_TOKEN", SecretKind::token, list({"npm_"}), expr("npm_[A-Za-z0-9]{36}"),
              url("https://www.npmjs.com/settings/~/tokens")},
             list({"npm_"})},
            {{"gitlab", "GitLab", "GITLAB_TOKEN", SecretKind::token, list({"glpat-"}), expr("glpat-[A-Za-z0-9_-]{20,}"),
              url("https://gitlab.com/-/user_settings/personal_access_tokens")},
             list({"glpat-"})},
            {{"sendgrid", "SendGrid", "SENDGRID_API_KEY", SecretKind::apiKey, list({"SG."}),
              expr("SG\\.[A-Za-z0-9_-]{22}\\.[A-Za-z0-9_-]{43}"), url("https://app.sendgrid.com/settings/api_keys")},
             list({"SG."})},
            {{"resend", "Resend", "RESEND_API_KEY", SecretKind::apiKey, list({"re_"}), expr("re_[A-Za-z0-9]{6,}_[A-Za-z0-9]{16,}"),
              url("https://resend.com/api-keys")},
             list({"re_"})},
            {{"cloudflare", "Cloudflare", "CLOUDFLARE_API_TOKEN", SecretKind::token, {}, std::nullopt,
              url("https://dash.cloudflare.com/profile/api-tokens")},
             {}},
            {{"vercel", "Vercel", "VERCEL_TOKEN", SecretKind::token, {}, std::nullopt, url("https://vercel.com/account/tokens")}, {}},
            // PEM blocks: the prefix is the start of an RFC 7468 begin line; only private-key
            // labels belong here (checked in forValue).
            {{"ssh", "SSH / PEM", "SSH_PRIVATE_KEY", SecretKind::sshKey, QStringList{pemPrefix}, std::nullopt, std::nullopt}, {}},
        };
    }();
    return table;
}

bool equalTexts(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!Text::canonicallyEqual(a.at(i), b.at(i)))
            return false;
    return true;
}

} // namespace

const QList<ServiceProvider> &ServiceProvider::all()
{
    static const QList<ServiceProvider> providers = [] {
        QList<ServiceProvider> out;
        for (const Row &row : rows())
            out.append(row.provider);
        return out;
    }();
    return providers;
}

const QList<std::pair<QString, QString>> &ServiceProvider::hostTable()
{
    static const QList<std::pair<QString, QString>> table = {
        {QStringLiteral("openai.com"), QStringLiteral("openai")},
        {QStringLiteral("anthropic.com"), QStringLiteral("anthropic")},
        {QStringLiteral("claude.ai"), QStringLiteral("anthropic")},
        {QStringLiteral("claude.com"), QStringLiteral("anthropic")},
        {QStringLiteral("github.com"), QStringLiteral("github")},
        {QStringLiteral("stripe.com"), QStringLiteral("stripe")},
        {QStringLiteral("console.aws.amazon.com"), QStringLiteral("aws")},
        {QStringLiteral("aws.amazon.com"), QStringLiteral("aws")},
        {QStringLiteral("aistudio.google.com"), QStringLiteral("google")},
        {QStringLiteral("console.cloud.google.com"), QStringLiteral("google")},
        {QStringLiteral("slack.com"), QStringLiteral("slack")},
        {QStringLiteral("shopify.com"), QStringLiteral("shopify")},
        {QStringLiteral("myshopify.com"), QStringLiteral("shopify")},
        {QStringLiteral("huggingface.co"), QStringLiteral("huggingface")},
        {QStringLiteral("npmjs.com"), QStringLiteral("npm")},
        {QStringLiteral("gitlab.com"), QStringLiteral("gitlab")},
        {QStringLiteral("sendgrid.com"), QStringLiteral("sendgrid")},
        {QStringLiteral("resend.com"), QStringLiteral("resend")},
        {QStringLiteral("cloudflare.com"), QStringLiteral("cloudflare")},
        {QStringLiteral("vercel.com"), QStringLiteral("vercel")},
    };
    return table;
}

std::optional<ServiceProvider> ServiceProvider::forID(const QString &id)
{
    for (const ServiceProvider &provider : all())
        if (provider.id == id)
            return provider;
    return std::nullopt;
}

std::optional<ServiceProvider> ServiceProvider::forHost(const std::optional<QString> &host)
{
    if (!host)
        return std::nullopt;
    const QString h = Text::lower(*host);
    for (const auto &[tableHost, id] : hostTable()) {
        // A sub-domain matches; a longer name that merely ends in the same letters does not.
        if (h == tableHost || (h.endsWith(tableHost) && h.at(h.size() - tableHost.size() - 1) == u'.'))
            return forID(id);
    }
    return std::nullopt;
}

std::optional<ServiceProvider> ServiceProvider::forValue(const QString &value)
{
    // A PEM block keeps its line breaks; any other value with white space is not one key.
    if (!value.startsWith(pemPrefix) && KeyText::containsWhitespace(value))
        return std::nullopt;
    const auto &anchored = anchoredPatterns();
    const ServiceProvider *best = nullptr;
    qsizetype bestLength = 0;
    for (const ServiceProvider &provider : all()) {
        const auto expression = anchored.constFind(provider.id);
        bool patternTried = false, patternMatched = false;
        for (const QString &prefix : provider.prefixes) {
            if (!value.startsWith(prefix))
                continue;
            // Only a PEM block whose label is a private key; asked once its begin line stands.
            if (provider.id == u"ssh" && !value.contains(QStringLiteral("PRIVATE KEY")))
                break;
            if (expression != anchored.constEnd()) {
                // The anchored match does not depend on the prefix: run it once per row.
                if (!patternTried) {
                    patternMatched = (*expression)->contains(value);
                    patternTried = true;
                }
                if (!patternMatched)
                    continue;
            }
            const qsizetype length = Text::characterCount(prefix);
            if (length >= 1 && (!best || length > bestLength)) {
                best = &provider;
                bestLength = length;
            }
        }
    }
    return best ? std::optional<ServiceProvider>(*best) : std::nullopt;
}

const QHash<QString, std::shared_ptr<const IcuRegex>> &ServiceProvider::anchoredPatterns()
{
    static const QHash<QString, std::shared_ptr<const IcuRegex>> patterns = [] {
        QHash<QString, std::shared_ptr<const IcuRegex>> out;
        for (const ServiceProvider &provider : all()) {
            if (!provider.pattern)
                continue;
            auto regex = std::make_shared<const IcuRegex>(QStringLiteral("^(?:") + *provider.pattern + QStringLiteral(")$"));
            if (regex->isValid())
                out.insert(provider.id, std::move(regex));
        }
        return out;
    }();
    return patterns;
}

const QList<ServiceProvider::SearchPattern> &ServiceProvider::searchPatterns()
{
    static const QList<SearchPattern> patterns = [] {
        QList<SearchPattern> out;
        for (const ServiceProvider &provider : all()) {
            if (!provider.pattern)
                continue;
            auto regex = std::make_shared<const IcuRegex>(*provider.pattern);
            if (regex->isValid())
                out.append(SearchPattern{provider, std::move(regex)});
        }
        return out;
    }();
    return patterns;
}

QStringList ServiceProvider::searchLiterals(const QString &id)
{
    for (const Row &row : rows())
        if (row.provider.id == id)
            return row.searchLiterals;
    return {};
}

bool operator==(const ServiceProvider &a, const ServiceProvider &b)
{
    return Text::canonicallyEqual(a.id, b.id) && Text::canonicallyEqual(a.name, b.name)
        && Text::canonicallyEqual(a.envName, b.envName) && a.kind == b.kind && equalTexts(a.prefixes, b.prefixes)
        && ValueHash::equalText(a.pattern, b.pattern) && a.rotateURL == b.rotateURL;
}

size_t qHash(const ServiceProvider &provider, size_t seed)
{
    return ValueHash::fields(seed, provider.id, provider.name, provider.envName, provider.kind, provider.prefixes,
                             provider.pattern, provider.rotateURL);
}
