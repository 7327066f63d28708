/*
 * Supplies the certificate and key for TLS, from PEM files on disk or newly generated with
 * OpenSSL. Which way is taken depends on the files present: an existing pair is parsed, while a
 * new one is built in memory, written out and used from the same bytes. OpenSSL objects are held
 * in unique_ptrs, so a ServerFault thrown halfway still frees them. The finished pair is then put
 * into a Qt TLS configuration.
 */
#include "server/app/ServerCertificate.h"

#include "server/main/service/ServerFault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QRegularExpression>
#include <QSslSocket>
#include <memory>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace ravel::server {

namespace {

constexpr long CertificateDays = 3650;

// The free function is a template argument and must return void: BIO_free_all fits, while BIO_free
// returns an int and would not.
template <typename T, void (*Free)(T*)> struct OsslFree {
    void operator()(T* p) const { Free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, OsslFree<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, OsslFree<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, OsslFree<BIO, BIO_free_all>>;
using BnPtr = std::unique_ptr<BIGNUM, OsslFree<BIGNUM, BN_free>>;

[[noreturn]] void certificateFailed(const QString& what) {
    throw ServerFault(QStringLiteral("Не удалось создать сертификат сервера: %1").arg(what));
}

QByteArray bioBytes(BIO* bio) {
    char* data = nullptr;
    // The memory belongs to the BIO, so the bytes are copied out before the BIO is freed.
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

bool addExtension(X509* x, int nid, const QByteArray& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate stands as issuer and subject both, being self-signed; the "hash" key
    // identifier is computed from the subject given here.
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.constData());
    if (!ext)
        return false;
    // X509_add_ext() stores a copy, so ext is freed here whether or not it was added.
    const bool added = X509_add_ext(x, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return added;
}

// The PEM texts of a fresh key and of a self-signed certificate for it.
std::pair<QByteArray, QByteArray> makePem(const QString& hostName) {
    PkeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        certificateFailed(QStringLiteral("ключ не создан"));
    X509Ptr x(X509_new());
    BnPtr serial(BN_new());
    // Version numbers count from 0: 2 is X.509 v3, which extensions need. The serial is 127 random
    // bits with the top one set, so it is never zero and stays within the 20 octets X.509 allows.
    if (!x || !serial || X509_set_version(x.get(), 2) != 1 || BN_rand(serial.get(), 127, 0, 0) != 1 ||
        !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(x.get())))
        certificateFailed(QStringLiteral("нет памяти"));
    // An hour back, for clocks slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
    // 3650 days are 315,360,000 seconds, which fits a 32-bit long; they count from now, not from
    // notBefore.
    X509_gmtime_adj(X509_getm_notAfter(x.get()), CertificateDays * 24 * 3600);
    // The public key goes in before the extensions, since the subject key identifier is a hash of
    // it.
    X509_set_pubkey(x.get(), key.get());
    X509_NAME* name = X509_get_subject_name(x.get());
    const QByteArray cn = hostName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("ravel-appserver"), -1, -1, 0);
    X509_set_issuer_name(x.get(), name);
    // Entries are separated by commas, and "IP:::1" is the type IP followed by the address ::1.
    QByteArray names = "DNS:localhost,IP:127.0.0.1,IP:::1";
    if (hostName != QLatin1String("localhost"))
        names += ",DNS:" + hostName.toLatin1();
    if (!addExtension(x.get(), NID_subject_alt_name, names) ||
        !addExtension(x.get(), NID_subject_key_identifier, "hash"))
        certificateFailed(QStringLiteral("расширения не записаны"));
    // Signing comes last, as the signature covers everything set above. Success is the signature's
    // length, hence the test for more than 0 and not for 1.
    if (X509_sign(x.get(), key.get(), EVP_sha256()) <= 0)
        certificateFailed(QStringLiteral("подпись не выполнена"));
    BioPtr certBio(BIO_new(BIO_s_mem()));
    BioPtr keyBio(BIO_new(BIO_s_mem()));
    if (!certBio || !keyBio || PEM_write_bio_X509(certBio.get(), x.get()) != 1 ||
        PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        certificateFailed(QStringLiteral("нет памяти"));
    return {bioBytes(certBio.get()), bioBytes(keyBio.get())};
}

// The conditions run left to right, so a key's bytes are written only once its permissions are
// narrowed. write() may merely fill the buffer; flush() is checked as well, because a full disk
// can show only there.
void writeFile(const QString& path, const QByteArray& bytes, bool secret) {
    QFile f(path);
    // The key is readable by its owner only from the moment it exists.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        (secret && !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) ||
        f.write(bytes) != bytes.size() || !f.flush())
        certificateFailed(QStringLiteral("%1: %2").arg(path, f.errorString()));
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ServerFault(QStringLiteral("Не удалось прочитать файл %1: %2").arg(path, f.errorString()));
    return f.readAll();
}

QString certificateHostName() {
    const QString host = QHostInfo::localHostName();
    // A comma in the name would begin another entry in makePem()'s list. A name with one, or with
    // an underscore or a non-ASCII letter, falls back to localhost.
    static const QRegularExpression dnsName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    return dnsName.match(host).hasMatch() ? host : QStringLiteral("localhost");
}

} // namespace

ServerCertificate ServerCertificate::load(const QString& certificateFile, const QString& keyFile) {
    ServerCertificate c;
    const QList<QSslCertificate> chain = QSslCertificate::fromData(readFile(certificateFile), QSsl::Pem);
    if (chain.isEmpty())
        throw ServerFault(QStringLiteral("В файле %1 нет сертификата").arg(certificateFile));
    c.certificate = chain.first();
    const QByteArray keyPem = readFile(keyFile);
    // QSslKey has to be told the algorithm, so each is tried until one parses. No passphrase is
    // given, so an encrypted key stays null.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
        c.key = QSslKey(keyPem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!c.key.isNull())
            break;
    }
    if (c.key.isNull())
        throw ServerFault(
            QStringLiteral("В файле %1 нет закрытого ключа EC или RSA без пароля").arg(keyFile));
    return c;
}

ServerCertificate ServerCertificate::make(const QString& certificateFile, const QString& keyFile) {
    const auto [certPem, keyPem] = makePem(certificateHostName());
    writeFile(keyFile, keyPem, true);
    writeFile(certificateFile, certPem, false);
    ServerCertificate c;
    c.certificate = QSslCertificate(certPem, QSsl::Pem);
    c.key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    return c;
}

ServerCertificate ServerCertificate::loadOrMake(const QString& certificateFile, const QString& keyFile) {
    const bool haveCert = QFileInfo::exists(certificateFile);
    // A lone file is refused and not completed, because make() writes both and would overwrite the
    // one that is there.
    if (haveCert != QFileInfo::exists(keyFile))
        throw ServerFault(QStringLiteral("Есть только один из файлов %1 и %2: нужны оба или ни одного")
                              .arg(certificateFile, keyFile));
    return haveCert ? load(certificateFile, keyFile) : make(certificateFile, keyFile);
}

QString ServerCertificate::certificateFileBeside(const QString& dbPath) {
    const QFileInfo db(dbPath);
    // Only the last suffix is dropped: "a.b.db" gives "a.b-cert.pem".
    return db.absoluteDir().filePath(db.completeBaseName() + QStringLiteral("-cert.pem"));
}

QString ServerCertificate::keyFileBeside(const QString& dbPath) {
    const QFileInfo db(dbPath);
    return db.absoluteDir().filePath(db.completeBaseName() + QStringLiteral("-key.pem"));
}

QSslConfiguration ServerCertificate::serverConfiguration() const {
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(certificate);
    conf.setPrivateKey(key);
    conf.setProtocol(QSsl::TlsV1_2OrLater);
    // The peer here is the client: it is not asked for a certificate.
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    return conf;
}

} // namespace ravel::server
