/*
 * Makes a self-signed EC authority with OpenSSL, uses its key to sign a leaf certificate, and
 * hands both to Qt together with the leaf's private key. make() builds the authority first, since
 * the second certificate takes its issuer name and signature from it. OpenSSL objects stay in
 * owning pointers and cross over to Qt as PEM text through memory buffers, so the returned Qt
 * objects do not depend on them. The authority's private key is not returned.
 */
#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

// A throwaway certificate authority and a server certificate it signed for this computer's
// loopback names, made afresh by each test run: no key is ever written to disk or committed.
struct TestCertificates {
    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;

    static TestCertificates make()
    {
        const KeyPointer authorityKey(EVP_EC_gen("P-256"));
        // With no issuer given, the certificate names itself as issuer and is signed by its own
        // key.
        const CertificatePointer authority = makeCertificate(authorityKey.get(), "Rovudova Test Authority", nullptr,
                                                             authorityKey.get(), 1,
                                                             {{NID_basic_constraints, "critical,CA:TRUE"},
                                                              {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                                              {NID_subject_key_identifier, "hash"}});
        const KeyPointer serverKey(EVP_EC_gen("P-256"));
        // Serial 2, as the authority took 1: serials must differ within one issuer.
        const CertificatePointer server = makeCertificate(
            serverKey.get(), "localhost", authority.get(), authorityKey.get(), 2,
            {{NID_basic_constraints, "critical,CA:FALSE"},
             {NID_key_usage, "critical,digitalSignature"},
             {NID_ext_key_usage, "serverAuth"},
             {NID_subject_alt_name, "DNS:localhost,DNS:api.localhost,IP:127.0.0.1,IP:::1"},
             {NID_subject_key_identifier, "hash"},
             {NID_authority_key_identifier, "keyid"}});
        return TestCertificates{QSslCertificate(pem(authority.get())), QSslCertificate(pem(server.get())),
                                QSslKey(pem(serverKey.get()), QSsl::Ec)};
    }

private:
    // One deleter with an overload for each OpenSSL type, so every owning pointer here can share
    // it.
    struct Freer {
        void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
        void operator()(X509 *certificate) const { X509_free(certificate); }
        void operator()(BIO *bio) const { BIO_free(bio); }
    };
    using KeyPointer = std::unique_ptr<EVP_PKEY, Freer>;
    using CertificatePointer = std::unique_ptr<X509, Freer>;

    struct Extension {
        int nid;
        const char *value;
    };

    static CertificatePointer makeCertificate(EVP_PKEY *key, const char *commonName, X509 *issuer, EVP_PKEY *issuerKey,
                                              long serial, std::initializer_list<Extension> extensions)
    {
        CertificatePointer certificate(X509_new());
        X509 *cert = certificate.get();
        // The field counts from zero: 2 means X.509 version 3, which extensions require.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
        // Validity starts an hour back, so a small clock difference does not make the certificate
        // not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME *name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
        X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
        X509V3_CTX context;
        // "hash" is computed from the subject's public key and "keyid" is copied from the issuer's
        // key identifier, so the key must be set before this loop.
        X509V3_set_ctx(&context, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
        for (const Extension &extension : extensions) {
            X509_EXTENSION *made = X509V3_EXT_conf_nid(nullptr, &context, extension.nid, extension.value);
            // Adding stores a copy, so the extension made here is still ours to free.
            X509_add_ext(cert, made, -1);
            X509_EXTENSION_free(made);
        }
        // Signing comes last because the signature covers all the fields set above.
        X509_sign(cert, issuerKey, EVP_sha256());
        return certificate;
    }

    static QByteArray pem(X509 *certificate)
    {
        const std::unique_ptr<BIO, Freer> bio(BIO_new(BIO_s_mem()));
        PEM_write_bio_X509(bio.get(), certificate);
        return contents(bio.get());
    }
    static QByteArray pem(EVP_PKEY *key)
    {
        const std::unique_ptr<BIO, Freer> bio(BIO_new(BIO_s_mem()));
        PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
        return contents(bio.get());
    }
    // The pointer leads into the buffer's own memory; QByteArray copies it before the caller frees
    // the buffer.
    static QByteArray contents(BIO *bio)
    {
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        return QByteArray(data, size);
    }
};
