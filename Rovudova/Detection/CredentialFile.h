#pragma once

#include "Detection/Detection.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// A file that a provider's console hands out (an access-key CSV, a service-account JSON, a
// private key, a dotenv file...) recognised by its name and text: what kind of file it is, a
// short title for the user, and the detection of the key to save, with the file's other
// values as fields. Pure and stateless: the Downloads watcher calls it from its scan task.
struct CredentialFile {
    // Which rule recognised the file. The case names are also the raw values.
    enum class Kind { awsCSV, gcpServiceAccount, applePrivateKey, privateKey, dotenv, config };

    Kind kind = Kind::config;
    QString title; // localized
    Detection detection;

    static QString rawValue(Kind kind);
    static std::optional<Kind> kindFromRawValue(const QString &raw);

    // Files larger than this are never read.
    static constexpr qint64 maxFileSize = 256 * 1024;

    // Reads the file at `path` once (a regular file only: links, folders and pipes are
    // refused without blocking) and classifies it. Every failure gives none.
    static std::optional<CredentialFile> parse(const QString &path);
    // Whether a file of this name and size is read at all.
    static bool isCandidate(const QString &fileName, qint64 size);
    // The file's last path component, case unchanged, and its whole text.
    static std::optional<CredentialFile> classify(const QString &fileName, const QString &text);
    // The AWS console's access-key CSV, in its header form or its older NAME=value form.
    static std::optional<Detection> parseAWSCSV(const QString &text);
    // The one key that a list of NAME=value pairs is about, the other pairs as its fields.
    static std::optional<Detection> detectFromPairs(const QList<Detection::Pair> &pairs);
    // A readable label for an environment name: "AWS_SECRET_ACCESS_KEY" gives "Secret Access Key".
    static QString fieldLabel(const QString &envName);
    // A name that names a setting rather than a secret (PORT, AWS_REGION, DATABASE_URL...).
    static bool looksPublicName(const QString &name);

    // File names and extensions are compared in lower case, environment names in upper case.
    static constexpr std::array<QStringView, 5> partialDownloadExtensions{
        u"crdownload", u"download", u"part", u"tmp", u"partial"};
    static constexpr std::array<QStringView, 10> credentialFileNames{
        u".env", u".npmrc", u".netrc", u"credentials", u"config", u"kubeconfig",
        u"id_rsa", u"id_ed25519", u"id_ecdsa", u"id_dsa"};
    static constexpr std::array<QStringView, 21> credentialExtensions{
        u"csv", u"json", u"txt", u"yaml", u"yml", u"toml", u"ini", u"cfg", u"conf", u"env", u"plist",
        u"xml", u"npmrc", u"netrc", u"kubeconfig", u"ovpn", u"properties", u"pem", u"key", u"ppk", u"p8"};
    static constexpr std::array<QStringView, 5> configExtensions{u"ini", u"cfg", u"conf", u"toml", u"properties"};
    static constexpr std::array<QStringView, 15> publicNames{
        u"PORT", u"HOST", u"URL", u"ID", u"NAME", u"EMAIL", u"REGION", u"ZONE", u"BUCKET",
        u"USER", u"USERNAME", u"ENDPOINT", u"ENV", u"DEBUG", u"NODE_ENV"};
    static constexpr std::array<QStringView, 13> publicSuffixes{
        u"_ID", u"REGION", u"HOST", u"_URL", u"ENDPOINT", u"USER", u"USERNAME",
        u"_PORT", u"BUCKET", u"_NAME", u"ZONE", u"_EMAIL", u"_ENV"};
    static constexpr std::array<QStringView, 4> labelQualifiers{u"R2", u"S3", u"OAUTH", u"DB"};

    // The public members of a service-account JSON that travel with its private key.
    struct ServiceAccountField {
        QStringView jsonKey;
        QStringView label;
        QStringView envName;
    };
    static constexpr std::array<ServiceAccountField, 4> serviceAccountFields{{
        {u"project_id", u"Project ID", u"GOOGLE_PROJECT_ID"},
        {u"client_email", u"Client email", u"GOOGLE_CLIENT_EMAIL"},
        {u"private_key_id", u"Private key ID", u"GOOGLE_PRIVATE_KEY_ID"},
        {u"client_id", u"Client ID", u"GOOGLE_CLIENT_ID"},
    }};

    friend bool operator==(const CredentialFile &a, const CredentialFile &b);
};

inline size_t qHash(CredentialFile::Kind kind, size_t seed = 0) { return qHash(int(kind), seed); }
