/*
 * Recognises a downloaded file as a credential and turns its text into a kind, a title and a
 * Detection with extra fields. parse opens the file, rules it out by name and size before reading,
 * then decodes the bytes and hands the text to classify. classify tries the formats from the most
 * specific to the most general; the first that succeeds wins, and one that fails lets the next
 * try. The recognisers start from what Detection finds, override what the file format settles, and
 * pass through finished, which adds the origin note and the confidence floor.
 */
#include "Detection/CredentialFile.h"

#include "Detection/BoundedFile.h"
#include "Detection/KeyHeuristics.h"
#include "Support/IcuRegex.h"
#include "Support/Localization.h"
#include "Support/Text.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <unicode/locid.h>

#include <algorithm>

namespace {

// Compares exactly, case included, so the text must already be in the case of the set: file names
// are lowered before the call, public variable names raised.
template <size_t N>
bool isOneOf(const QString &text, const std::array<QStringView, N> &set)
{
    return std::find(set.cbegin(), set.cend(), QStringView(text)) != set.cend();
}

// The text after the last ".", empty when there is none or the only one begins the name:
// ".env" has no extension, "prod.env" has "env", ".env.local" has "local".
QString pathExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.mid(dot + 1) : QString();
}

const QString pemBeginLine = QStringLiteral("-----BEGIN");
const QString privateKeyLabel = QStringLiteral("PRIVATE KEY");
// The opening keyword of a PuTTY key file of any version, and the header that counts the
// lines of its private part.
const QString puttyKeyword = QStringLiteral("PuTTY-User-Key-File");
const QString puttyPrivateLines = QStringLiteral("Private-Lines");

// The key identifier that App Store Connect puts in the names of the keys it hands out.
const IcuRegex &appleKeyIDPattern()
{
    static const IcuRegex pattern(QStringLiteral("(?:AuthKey|SubscriptionKey)_([A-Z0-9]{8,12})\\.p8"));
    return pattern;
}

// Each call draws a new random id, so parsing the same file twice gives fields with different ids.
SecretField makeField(const QString &label, const QString &envName, const QString &value, bool isSecret)
{
    return SecretField{QUuid::createUuid(), label, envName, value, isSecret};
}

// Lines at every line break, spaces and tabs trimmed, empty ones dropped.
QStringList nonEmptyLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : KeyText::lines(text))
        if (QString trimmed = KeyText::trimmedSpacesAndTabs(line); !trimmed.isEmpty())
            lines.append(std::move(trimmed));
    return lines;
}

// Empty cells are kept, because the caller pairs header and value by position. Lower case is meant
// for headers; keys are case-sensitive and must come through unchanged.
QStringList csvCells(const QString &line, bool lowerCase)
{
    QStringList cells = line.split(u',');
    for (QString &cell : cells)
        cell = lowerCase ? Text::lower(KeyText::trimmedSpacesAndTabs(cell)) : KeyText::trimmedSpacesAndTabs(cell);
    return cells;
}

// "name=value" cut once at the first "=" that follows some text; none unless both a name and
// a value result. Leading "=" are passed over.
std::optional<Detection::Pair> cutAtEquals(const QString &line)
{
    // "=a=b=c" gives the name "a" and the value "b=c", so a value that itself contains "=" stays
    // whole. "a=" gives none, since nothing follows the sign.
    qsizetype start = 0;
    while (start < line.size() && line.at(start) == u'=')
        ++start;
    const qsizetype equals = line.indexOf(u'=', start);
    if (equals < 0 || equals + 1 >= line.size())
        return std::nullopt;
    return Detection::Pair{line.mid(start, equals - start), line.mid(equals + 1)};
}

// True for empty text as well, since no character speaks against it.
bool allNumbers(const QString &text)
{
    bool all = true;
    KeyText::forEachCharacter(text, [&all](QStringView c) { all = all && Text::isNumber(Text::firstCodePoint(c)); });
    return all;
}

// Foundation's "capitalized": every word with its first letter in title case, the rest lower.
QString capitalized(const QString &text)
{
    // The root locale keeps labels the same whatever the user's language; Turkish casing, for one,
    // treats the letter i differently. "CONSOLE" becomes "Console".
    icu::UnicodeString u = Text::toIcu(text);
    u.toTitle(nullptr, icu::Locale::getRoot());
    return Text::fromIcu(u);
}

// The finishing every recognised file gets: where the key came from, first, and a confidence
// of at least 0.9 (the user downloaded it as a credential).
CredentialFile finished(CredentialFile::Kind kind, const QString &title, Detection detection, const QString &fileName)
{
    detection.notes.prepend(Tr::text("Từ tệp tải về %@", fileName));
    // Raises but never lowers: 0.4 becomes 0.9, while 0.97 stays.
    detection.confidence = std::max(0.9, detection.confidence);
    return CredentialFile{kind, title, std::move(detection)};
}

// The detector sees the whole text, but the kind, variable name and title are then set here, so
// they do not depend on what it guessed.
CredentialFile appleKey(const QString &fileName, const QString &text)
{
    const QString title = Tr::tr("Apple key (App Store Connect / APNs)");
    Detection d = Detection::detect(text);
    d.kind = SecretKind::sshKey;
    d.envName = QStringLiteral("APPLE_PRIVATE_KEY");
    d.name = title;
    // "AuthKey_AB12CD34EF.p8" yields the Key ID "AB12CD34EF", which replaces the detector's
    // fields. When the name does not match, for instance because " (1)" stands before ".p8", those
    // fields are left as they were.
    if (const auto match = appleKeyIDPattern().firstMatch(fileName))
        d.fields = {makeField(QStringLiteral("Key ID"), QStringLiteral("APPLE_KEY_ID"), match->captured(1), false)};
    return finished(CredentialFile::Kind::applePrivateKey, title, std::move(d), fileName);
}

// None when the text is not a JSON object or its private_key is not a string holding a private
// key; classify then goes on to its later checks.
std::optional<CredentialFile> serviceAccount(const QString &fileName, const QString &lower, const QString &text)
{
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8());
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.object();
    const QJsonValue privateKey = object.value(QLatin1String("private_key"));
    if (!privateKey.isString() || !privateKey.toString().contains(privateKeyLabel))
        return std::nullopt;

    // Works on the decoded JSON string, in which the "\n" escapes have become real line breaks,
    // rather than on the raw file text.
    Detection d = Detection::detect(privateKey.toString());
    d.kind = SecretKind::sshKey;
    d.provider = ServiceProvider::forID(QStringLiteral("google"));
    d.envName = QStringLiteral("GOOGLE_PRIVATE_KEY");
    const QJsonValue clientEmail = object.value(QLatin1String("client_email"));
    // Either the file name or the account's address is enough. The answer changes only the title
    // and name; kind, provider and variable name are the same for both.
    const bool firebase = lower.contains(u"firebase") || (clientEmail.isString() && clientEmail.toString().contains(u"firebase"));
    const QString title = firebase ? Tr::tr("Firebase Admin SDK") : Tr::tr("Google service account");
    d.name = title;
    d.fields.clear();
    // Fields follow the order of serviceAccountFields, not that of the JSON. Missing, empty and
    // non-string members are left out, and the rest are marked as not secret.
    for (const CredentialFile::ServiceAccountField &row : CredentialFile::serviceAccountFields) {
        const QJsonValue member = object.value(row.jsonKey);
        if (member.isString() && !member.toString().isEmpty())
            d.fields.append(makeField(row.label.toString(), row.envName.toString(), member.toString(), false));
    }
    return finished(CredentialFile::Kind::gcpServiceAccount, title, std::move(d), fileName);
}

// The last resort for text that no format above claimed. Since such text can be anything, only
// keys with a known provider and a confidence of at least 0.95 count. With three of them, the
// first becomes the main detection and the other two its secret fields.
std::optional<CredentialFile> keysInText(const QString &fileName, const QString &text)
{
    QList<Detection> kept;
    for (Detection &d : Detection::extract(text))
        if (d.provider && d.confidence >= 0.95)
            kept.append(std::move(d));
    if (kept.isEmpty())
        return std::nullopt;
    Detection main = kept.takeFirst();
    main.fields.clear();
    for (const Detection &other : std::as_const(kept)) {
        // Falls back from the key's own variable name to its display name, then to the provider's
        // name. The provider can be dereferenced because the filter above dropped detections
        // without one.
        const QString envName = other.envName ? *other.envName : normalizedEnvName(other.name.value_or(other.provider->name));
        main.fields.append(makeField(other.provider->name, envName, other.value, true));
    }
    const QString title = Tr::text("%@ trong %@", main.provider->name, fileName);
    return finished(CredentialFile::Kind::config, title, std::move(main), fileName);
}

} // namespace

QString CredentialFile::rawValue(Kind kind)
{
    switch (kind) {
    case Kind::awsCSV: return QStringLiteral("awsCSV");
    case Kind::gcpServiceAccount: return QStringLiteral("gcpServiceAccount");
    case Kind::applePrivateKey: return QStringLiteral("applePrivateKey");
    case Kind::privateKey: return QStringLiteral("privateKey");
    case Kind::dotenv: return QStringLiteral("dotenv");
    case Kind::config: return QStringLiteral("config");
    }
    return {};
}

// Searches through rawValue, so the two directions cannot disagree. A new kind must be added to
// this list as well as to the switch, or its text cannot be read back.
std::optional<CredentialFile::Kind> CredentialFile::kindFromRawValue(const QString &raw)
{
    for (const Kind kind : {Kind::awsCSV, Kind::gcpServiceAccount, Kind::applePrivateKey, Kind::privateKey, Kind::dotenv, Kind::config})
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

// Opening comes first so that the size checked belongs to the very file that is read afterwards.
// Any failure along the way gives none, with no distinction between an unreadable file and an
// unrecognised one.
std::optional<CredentialFile> CredentialFile::parse(const QString &path)
{
    const std::optional<BoundedFile> file = BoundedFile::open(path);
    if (!file)
        return std::nullopt;
    const QString fileName = QFileInfo(path).fileName();
    if (!isCandidate(fileName, file->size()))
        return std::nullopt;
    // The bound is applied again here because the earlier check used the size at opening.
    const std::optional<QByteArray> bytes = file->readAll(maxFileSize);
    if (!bytes)
        return std::nullopt;
    return classify(fileName, BoundedFile::decode(*bytes));
}

// A cheap test on name and size alone; the content still has to convince classify. Sizes from 1 to
// maxFileSize inclusive pass, so an empty file is refused.
bool CredentialFile::isCandidate(const QString &fileName, qint64 size)
{
    if (size < 1 || size > maxFileSize)
        return false;
    const QString lower = Text::lower(fileName);
    const QString ext = pathExtension(lower);
    // First, so that "accessKeys.csv.crdownload" is refused for what it is now.
    if (isOneOf(ext, partialDownloadExtensions))
        return false;
    // The prefix admits names such as ".env.local", whose extension says nothing useful, and the
    // suffix names such as "prod.env".
    if (isOneOf(lower, credentialFileNames) || lower.startsWith(u".env") || lower.endsWith(u".env"))
        return true;
    return isOneOf(ext, credentialExtensions);
}

std::optional<CredentialFile> CredentialFile::classify(const QString &fileName, const QString &text)
{
    const QString lower = Text::lower(fileName);
    const QString ext = pathExtension(lower);

    // Must precede the general private key check below, which would also accept such a PEM text
    // but without the Apple title, variable name and Key ID.
    if (ext == u"p8" && text.contains(privateKeyLabel))
        return appleKey(fileName, text);

    // The name only makes the AWS format worth trying; parseAWSCSV decides, so an ordinary CSV
    // file moves on to the checks below.
    if (ext == u"csv" || lower.contains(u"rootkey") || lower.contains(u"accesskeys")) {
        if (std::optional<Detection> d = parseAWSCSV(text))
            return finished(Kind::awsCSV, Tr::tr("Key AWS"), std::move(*d), fileName);
    }

    // A plain text search spares other JSON files a full parse.
    if (ext == u"json" && text.contains(u"\"service_account\"")) {
        if (std::optional<CredentialFile> file = serviceAccount(fileName, lower, text))
            return file;
    }

    // Blank lines before the key would otherwise defeat the startsWith tests.
    const QString trimmed = Text::trimmed(text);
    // Both parts are needed: a certificate also opens with "-----BEGIN" but has no private key
    // label. The label is searched for rather than matched in full, so "OPENSSH PRIVATE KEY" and
    // "ENCRYPTED PRIVATE KEY" pass too.
    const bool pemKey = trimmed.startsWith(pemBeginLine) && trimmed.contains(privateKeyLabel);
    const bool puttyKey = trimmed.startsWith(puttyKeyword) && trimmed.contains(puttyPrivateLines);
    if (pemKey || puttyKey) {
        const QString title = Tr::text("Private key %@", fileName);
        Detection d = Detection::detect(trimmed);
        d.kind = SecretKind::sshKey;
        // A PEM key keeps the variable name the detector gave it; a PuTTY key gets a fixed one.
        if (!pemKey)
            d.envName = QStringLiteral("SSH_PRIVATE_KEY");
        d.name = title;
        return finished(Kind::privateKey, title, std::move(d), fileName);
    }

    // Names that mark a file of variables in themselves. The flag also picks the title: these are
    // called a file, while those matched through configExtensions are called a configuration.
    const bool fileVariant = lower.startsWith(u".env") || lower.endsWith(u".env") || lower == u"credentials"
        || lower == u".npmrc" || lower == u".netrc" || ext == u"env";
    if (fileVariant || isOneOf(ext, configExtensions)) {
        if (std::optional<Detection> d = detectFromPairs(Detection::parsePairs(text))) {
            const QString title = fileVariant ? Tr::text("Tệp %@", fileName) : Tr::text("Cấu hình %@", fileName);
            return finished(Kind::dotenv, title, std::move(*d), fileName);
        }
    }

    return keysInText(fileName, text);
}

// Reads two layouts: a header row with a row of values, or "name=value" lines. Both end in the
// same list of pairs, and the result is none unless that list has both the access key id and the
// secret key.
std::optional<Detection> CredentialFile::parseAWSCSV(const QString &text)
{
    const QStringList lines = nonEmptyLines(text);
    QList<Detection::Pair> pairs;
    if (lines.size() >= 2 && Text::lower(lines.at(0)).contains(u"access key id")) {
        const QStringList columns = csvCells(lines.at(0), true);
        const QStringList values = csvCells(lines.at(1), false);
        // Stops at the shorter row. The header "User name,Access key ID" over "bot,X" gives
        // AWS_USER_NAME = "bot" and AWS_ACCESS_KEY_ID = "X"; columns not named below are dropped.
        for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i) {
            if (values.at(i).isEmpty())
                continue;
            const QString &column = columns.at(i);
            const char *name = column == u"access key id"       ? "AWS_ACCESS_KEY_ID"
                             : column == u"secret access key" ? "AWS_SECRET_ACCESS_KEY"
                             : column == u"user name"         ? "AWS_USER_NAME"
                             : column == u"password"          ? "AWS_CONSOLE_PASSWORD"
                                                              : nullptr;
            if (name)
                pairs.append({QString::fromLatin1(name), values.at(i)});
        }
    } else {
        for (const QString &line : lines) {
            const std::optional<Detection::Pair> cut = cutAtEquals(line);
            if (!cut)
                continue;
            const QString name = Text::lower(KeyText::trimmedSpacesAndTabs(cut->name));
            const QString value = KeyText::trimmedSpacesAndTabs(cut->value);
            // A value of only blanks is no key, as an empty cell of the header form is none.
            if (value.isEmpty())
                continue;
            if (name == u"awsaccesskeyid")
                pairs.append({QStringLiteral("AWS_ACCESS_KEY_ID"), value});
            else if (name == u"awssecretkey")
                pairs.append({QStringLiteral("AWS_SECRET_ACCESS_KEY"), value});
        }
    }

    // Returns an iterator to the first pair of that name. The list must not change from here on,
    // because accessKey is still used further down.
    const auto named = [&pairs](QStringView name) {
        return std::find_if(pairs.cbegin(), pairs.cend(), [name](const Detection::Pair &p) { return p.name == name; });
    };
    const auto accessKey = named(u"AWS_ACCESS_KEY_ID");
    if (accessKey == pairs.cend() || named(u"AWS_SECRET_ACCESS_KEY") == pairs.cend())
        return std::nullopt;

    // The access key id becomes the main value, and everything else, the secret key included, is
    // attached as fields. Provider and kind are set outright since the layout has already settled
    // them.
    Detection d = Detection::detect(accessKey->value);
    d.provider = ServiceProvider::forID(QStringLiteral("aws"));
    d.kind = SecretKind::apiKey;
    d.envName = QStringLiteral("AWS_ACCESS_KEY_ID");
    d.fields.clear();
    for (const Detection::Pair &pair : std::as_const(pairs))
        if (pair.name != u"AWS_ACCESS_KEY_ID")
            d.fields.append(makeField(fieldLabel(pair.name), pair.name, pair.value, !looksPublicName(pair.name)));
    return d;
}

// Picks the pair that looks most like a key as the main value and attaches the others as fields.
// None when there is no pair with a non-public name, or when the best one is too weak.
std::optional<Detection> CredentialFile::detectFromPairs(const QList<Detection::Pair> &pairs)
{
    const Detection::Pair *best = nullptr;
    std::optional<Detection> bestDetection;
    for (const Detection::Pair &pair : pairs) {
        // Public names cannot become the main value, but they return as fields in the last loop.
        if (looksPublicName(pair.name))
            continue;
        Detection d = Detection::detect(pair.value);
        // Strictly greater, so the earlier pair wins a tie: with 0.6, 0.9 and 0.9 the second is
        // chosen.
        if (!bestDetection || d.confidence > bestDetection->confidence) {
            // Points into the caller's list, which stays unchanged throughout, so it remains valid
            // after the loop.
            best = &pair;
            bestDetection = std::move(d);
        }
    }
    if (!bestDetection)
        return std::nullopt;
    // A weak guess is kept only if its value is long enough to be a key: at 0.3 it needs more than
    // 15 characters, while at 0.5 or above length does not matter.
    if (bestDetection->confidence < 0.5 && !KeyText::hasMoreCharacters(bestDetection->value, 15))
        return std::nullopt;

    Detection d = std::move(*bestDetection);
    d.envName = best->name;
    // The key itself may not reveal its service, but a neighbour can. All pairs are asked, public
    // ones included, and the first that names a provider decides.
    if (!d.provider) {
        for (const Detection::Pair &pair : pairs) {
            if (std::optional<ServiceProvider> provider = ServiceProvider::forValue(pair.value)) {
                d.provider = std::move(provider);
                break;
            }
        }
    }
    d.fields.clear();
    for (const Detection::Pair &pair : pairs) {
        // Compares names rather than positions, so a repeated definition of the main variable is
        // not listed as a field either.
        if (pair.name == best->name)
            continue;
        // Leans towards secret: only a public name or a short number is shown openly. A port such
        // as "5432" is not secret, whereas "12345678" (more than 7 characters) and "true" (not all
        // numbers) are, unless the name is public.
        const bool isSecret = !looksPublicName(pair.name) && (KeyText::hasMoreCharacters(pair.value, 7) || !allNumbers(pair.value));
        d.fields.append(makeField(fieldLabel(pair.name), pair.name, pair.value, isSecret));
    }
    return d;
}

// Makes a readable label from a variable name, dropping a leading provider or qualifier: with
// "aws" as a known provider id, "AWS_SECRET_ACCESS_KEY" becomes "Secret Access Key". A name of one
// piece keeps it, so the label does not end up empty.
QString CredentialFile::fieldLabel(const QString &envName)
{
    QStringList pieces = envName.split(u'_', Qt::SkipEmptyParts);
    if (pieces.size() >= 2) {
        const QString &first = pieces.first();
        // The underscore makes the prefix a whole word: "GO" must not match a provider whose
        // variable begins with "GOOGLE_".
        const QString providerPrefix = first + u'_';
        const QList<ServiceProvider> &all = ServiceProvider::all();
        const bool qualifies = ServiceProvider::forID(Text::lower(first)).has_value()
            || std::any_of(all.cbegin(), all.cend(), [&](const ServiceProvider &p) { return p.envName.startsWith(providerPrefix); })
            || isOneOf(first, labelQualifiers);
        if (qualifies)
            pieces.removeFirst();
    }
    // These three abbreviations stay in capitals, so "KEY_ID" ends in "ID" and not "Id".
    for (QString &piece : pieces)
        if (piece != u"ID" && piece != u"URL" && piece != u"API")
            piece = capitalized(piece);
    return pieces.join(u' ');
}

// Decides by the name alone, in any letter case, whether a variable may be shown openly; the value
// is not looked at. It steers both the choice of the main key and the secret flag of fields.
bool CredentialFile::looksPublicName(const QString &name)
{
    const QString upper = Text::upper(name);
    if (isOneOf(upper, publicNames))
        return true;
    return std::any_of(publicSuffixes.cbegin(), publicSuffixes.cend(), [&upper](QStringView suffix) { return upper.endsWith(suffix); });
}

// Titles can contain file names, whose accented letters may be stored composed or decomposed;
// canonical comparison treats both spellings as equal where a plain == would not.
bool operator==(const CredentialFile &a, const CredentialFile &b)
{
    return a.kind == b.kind && Text::canonicallyEqual(a.title, b.title) && a.detection == b.detection;
}
