#include "ui/dropped_names.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <optional>

#include "base/text.h"
#include "platform/os.h"

namespace zantor::ui {
namespace {

std::string FromBytes(const QByteArray& bytes) {
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The path of a URL as the system's bytes, percent-encoding undone.
std::string PathBytes(const QUrl& url) {
  return FromBytes(
      QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

// The name of a local file's URL.
std::string LocalName(QUrl url) {
  // "localhost" is this computer, not a server to reach by a UNC name.
  if (url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) ==
      0) {
    url.setHost(QString());
  }
  // A POSIX name ("/" separates) is any bytes: take them from the URL's
  // percent-encoding rather than through QString, which would replace bytes
  // that are not valid in the locale's encoding. A Windows name is text of
  // the ANSI code page.
  if (kPathDelim == '/' && url.host().isEmpty()) return PathBytes(url);
  return FileNameBytes(url.toLocalFile());
}

// The name of a file on a network share, where this system reaches it.
std::optional<std::string> ShareName(const QUrl& url) {
  const std::string path = PathBytes(url);
  // "/share/rest": the share's name, then the path in it.
  const size_t share_end = path.find('/', 1);
  const std::string share = path.substr(1, share_end - 1);
  const std::string rest =
      share_end == std::string::npos ? std::string() : path.substr(share_end);
  return SharePath(FromBytes(url.host(QUrl::FullyDecoded).toUtf8()), share,
                   rest);
}

}  // namespace

std::string FileNameBytes(const QString& path) {
  return FromBytes(QFile::encodeName(QDir::toNativeSeparators(path)));
}

DroppedNames ReadDroppedNames(const QList<QUrl>& urls) {
  DroppedNames dropped;
  for (const QUrl& url : urls) {
    if (url.isLocalFile()) {
      dropped.names.push_back(LocalName(url));
      continue;
    }
    const QString shown = url.toDisplayString(QUrl::RemovePassword);
    if (url.scheme().compare(QStringLiteral("smb"), Qt::CaseInsensitive) == 0 &&
        url.path().size() > 1) {
      if (std::optional<std::string> name = ShareName(url)) {
        dropped.names.push_back(std::move(*name));
        continue;
      }
      dropped.notes.push_back(
          QStringLiteral("left out %1: its share is not mounted here")
              .arg(shown));
      continue;
    }
    dropped.notes.push_back(
        QStringLiteral("left out %1: no file on this computer").arg(shown));
  }
  return dropped;
}

}  // namespace zantor::ui
