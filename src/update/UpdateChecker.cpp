/*
 * Fetches a small version file and compares its content with the current version. check() sends
 * the request, watchReply() ties limits on time, redirects and size to the reply, and
 * finishCheck() ends in either checked() or checkFailed(). Aborting a reply makes it finish with
 * an error, so the limits only abort and leave the outcome to finishCheck(). Each reply has its
 * own buffer, which keeps overlapping checks apart.
 */
#include "update/UpdateChecker.h"

#include "update/Version.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>
#include <memory>

namespace {

const QString httpsScheme = QStringLiteral("https");

QUrl modelHubUrl(const QString &path) {
  QUrl url;
  url.setScheme(httpsScheme);
  url.setHost(QStringLiteral("huggingface.co"));
  url.setPath(path);
  return url;
}

// A redirect must not lead from a secured address to an unsecured one.
bool isSecureRedirect(const QUrl &target) {
  // QUrl keeps schemes in lower case, so a target written with HTTPS matches too.
  return target.scheme() == httpsScheme;
}

bool hasSuccessfulStatus(const QNetworkReply *reply) {
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    return true; // not an HTTP transfer, such as a local file
  }
  const int code = status.toInt();
  return code >= 200 && code < 300;
}

// Appends what has arrived, never holding more than one byte beyond the limit;
// returns false once the content has outgrown it.
bool readBounded(QNetworkReply *reply, QByteArray &content) {
  // Asks for the room left plus one byte. With 4000 bytes held it reads at most 97 more, and the
  // resulting 4097 are enough to prove the file too large.
  content.append(reply->read(UpdateChecker::maximumVersionFileSize + 1 - content.size()));
  return content.size() <= UpdateChecker::maximumVersionFileSize;
}

bool declaresOversizedContent(const QNetworkReply *reply) {
  const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
  // A reply that declares no length passes here; readBounded() still limits what arrives.
  return length.isValid() && length.toLongLong() > UpdateChecker::maximumVersionFileSize;
}

// A byte order mark tells the UTF encodings apart; without one the text is UTF-8.
QString decodeVersionFile(const QByteArray &content) {
  const auto encoding = QStringConverter::encodingForData(content).value_or(QStringConverter::Utf8);
  // The decoder drops a leading byte order mark by default. Left in, it would cling to the first
  // number and Version::parse() would skip that piece.
  QStringDecoder decoder(encoding);
  return decoder.decode(content);
}

} // namespace

UpdateChecker::UpdateChecker(QObject *parent)
    : QObject(parent),
      m_versionFileUrl(modelHubUrl(QStringLiteral("/Brevanto/DudeDODirodiZivadidez/raw/main/"
                                                  "BrevantoModelConverter.version"))),
      m_currentVersion(QStringLiteral(BREVANTO_VERSION)),
      m_companionAppPath(QStringLiteral("/Applications/Brevanto.app")) {}

// Defined here because deleting the access manager through unique_ptr needs its complete type,
// which the header only declares.
UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::setVersionFileUrl(const QUrl &url) {
  if (m_versionFileUrl == url) {
    return;
  }
  m_versionFileUrl = url;
  emit versionFileUrlChanged();
}

void UpdateChecker::setCurrentVersion(const QString &version) {
  if (m_currentVersion == version) {
    return;
  }
  m_currentVersion = version;
  emit currentVersionChanged();
}

void UpdateChecker::setTimeoutMs(int timeoutMs) {
  if (m_timeoutMs == timeoutMs) {
    return;
  }
  m_timeoutMs = timeoutMs;
  emit timeoutMsChanged();
}

QUrl UpdateChecker::diskImagePageUrl() {
  return modelHubUrl(
      QStringLiteral("/Brevanto/DudeDODirodiZivadidez/blob/main/BrevantoModelConverter.dmg"));
}

QUrl UpdateChecker::companionStoreUrl() {
  return QUrl(QStringLiteral(BREVANTO_COMPANION_STORE_URL));
}

void UpdateChecker::setCompanionAppPath(const QString &path) {
  if (m_companionAppPath == path) {
    return;
  }
  m_companionAppPath = path;
  emit companionAppPathChanged();
}

bool UpdateChecker::isCompanionInstalled() const {
  return QFileInfo::exists(m_companionAppPath);
}

void UpdateChecker::check() {
  if (!m_network) {
    m_network = std::make_unique<QNetworkAccessManager>();
  }
  watchReply(m_network->get(versionFileRequest()));
}

QNetworkRequest UpdateChecker::versionFileRequest() const {
  QNetworkRequest request(m_versionFileUrl);
  // Under this policy a redirect waits until redirectAllowed() is emitted on the reply, which
  // gives watchReply() the chance to judge each target first.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setTransferTimeout(m_timeoutMs);
  return request;
}

void UpdateChecker::watchReply(QNetworkReply *reply) {
  // Shared by the readyRead and finished handlers, so it lives as long as either connection does.
  auto content = std::make_shared<QByteArray>();
  // The transfer timeout restarts with every byte, so a trickling server could
  // hold it open for ever; this bounds the whole read.
  if (m_timeoutMs > 0) {
    // The reply is the context object, so the call is dropped if the reply is deleted before the
    // time is up.
    QTimer::singleShot(m_timeoutMs, reply, &QNetworkReply::abort);
  }
  connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
    if (isSecureRedirect(target)) {
      emit reply->redirectAllowed();
    } else {
      reply->abort();
    }
  });
  // Headers arrive ahead of the body, so a declared size above the limit ends the transfer early.
  connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
    if (declaresOversizedContent(reply)) {
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::readyRead, reply, [reply, content] {
    if (!readBounded(reply, *content)) {
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, content] { finishCheck(reply, *content); });
}

void UpdateChecker::finishCheck(QNetworkReply *reply, QByteArray &content) {
  // Deferred because this runs inside the reply's own finished signal.
  reply->deleteLater();
  // An aborted reply carries an error and stops at the first test. The last test also collects
  // bytes that no readyRead handler has taken yet, so it must run before decoding.
  if (reply->error() != QNetworkReply::NoError || !hasSuccessfulStatus(reply) ||
      !readBounded(reply, content)) {
    emit checkFailed();
    return;
  }
  const Version published = Version::parse(decodeVersionFile(content));
  // With 1.6 installed, a published 1.6.1 gives true and 1.6.0 gives false, as a missing patch
  // number counts as 0.
  const bool available = Version::parse(m_currentVersion) < published;
  // The property changes first, so a handler of checked() already reads the new value.
  setUpdateAvailable(available);
  emit checked(available);
}

void UpdateChecker::setUpdateAvailable(bool available) {
  if (m_updateAvailable == available) {
    return;
  }
  m_updateAvailable = available;
  emit updateAvailableChanged();
}
