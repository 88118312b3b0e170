#include "ui/item_text.h"

#include <algorithm>
#include <optional>

namespace zantor::ui {
namespace {

// A stretch [begin, end) of a text.
struct Span {
  qsizetype begin = 0;
  qsizetype end = 0;
  bool operator==(const Span&) const = default;
};

// Letters and digits that run together as one word. Chinese and Japanese
// write words without spaces between them, so a run of their characters is
// no word to keep whole: the part of "第01話" that differs is "01".
bool IsWordChar(QChar c) {
  if (!c.isLetterOrNumber()) return false;
  switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
      return false;
    default:
      return true;
  }
}

// The largest k in [0, most] whose compose(k) fits `width`, or nullopt when
// not even compose(0) fits. The widths grow with k.
template <typename Compose>
std::optional<QString> LargestFitting(qsizetype most, int width,
                                      const TextWidth& measure,
                                      const Compose& compose) {
  QString best = compose(0);
  if (measure(best) > width) return std::nullopt;
  qsizetype low = 0;          // fits
  qsizetype high = most + 1;  // does not fit, or past the end
  while (high - low > 1) {
    const qsizetype middle = low + (high - low) / 2;
    QString text = compose(middle);
    if (measure(text) <= width) {
      low = middle;
      best = std::move(text);
    } else {
      high = middle;
    }
  }
  return best;
}

// The first `count` characters of `text`, one fewer where the last would
// be half a surrogate pair.
QStringView Start(QStringView text, qsizetype count) {
  count = std::clamp<qsizetype>(count, 0, text.size());
  if (count > 0 && count < text.size() && text[count].isLowSurrogate()) --count;
  return text.first(count);
}

// The last `count` characters of `text`, one fewer where the first would
// be half a surrogate pair.
QStringView End(QStringView text, qsizetype count) {
  count = std::clamp<qsizetype>(count, 0, text.size());
  if (count > 0 && count < text.size() &&
      text[text.size() - count].isLowSurrogate())
    --count;
  return text.last(count);
}

QString Joined(std::initializer_list<QStringView> parts) {
  QString text;
  for (QStringView part : parts) text += part;
  return text;
}

const QString& Ellipsis() {
  static const QString ellipsis(kEllipsis);
  return ellipsis;
}

QString ShortenedMiddle(const QString& text, int width,
                        const TextWidth& measure) {
  return LargestFitting(text.size() - 1, width, measure,
                        [&](qsizetype k) {
                          return Joined({Start(text, (k + 1) / 2), Ellipsis(),
                                         End(text, k / 2)});
                        })
      .value_or(QString());
}

QString ShortenedStart(const QString& text, int width,
                       const TextWidth& measure) {
  return LargestFitting(text.size() - 1, width, measure,
                        [&](qsizetype k) {
                          return Joined({Ellipsis(), End(text, k)});
                        })
      .value_or(QString());
}

// Where `text` differs from `other`, once their shared start and shared end
// are taken away; an empty span where `other` only has more (at the place
// it has it), nullopt when the two are equal.
std::optional<Span> Differing(QStringView text, QStringView other) {
  if (text == other) return std::nullopt;
  const qsizetype shorter = std::min(text.size(), other.size());
  qsizetype start = 0;
  while (start < shorter && text[start] == other[start]) ++start;
  qsizetype end = 0;
  while (end < shorter - start &&
         text[text.size() - 1 - end] == other[other.size() - 1 - end])
    ++end;
  return Span{start, text.size() - end};
}

// `span` grown to the whole words it touches, and to whole surrogate pairs.
Span ToWords(QStringView text, Span span) {
  while (span.begin > 0 && IsWordChar(text[span.begin - 1])) --span.begin;
  while (span.end < text.size() && IsWordChar(text[span.end])) ++span.end;
  if (span.begin > 0 && span.begin < text.size() &&
      text[span.begin].isLowSurrogate())
    --span.begin;
  if (span.end > 0 && span.end < text.size() && text[span.end].isLowSurrogate())
    ++span.end;
  return span;
}

// `text` with `key` kept whole and as much of the rest as fits `width`: one
// cut after the key or one before it, whichever keeps more, or else a cut
// on each side. Nullopt when the key does not fit with its ellipses.
std::optional<QString> KeepingWhole(const QString& text, Span key, int width,
                                    const TextWidth& measure) {
  const QStringView all(text);
  const QStringView head = all.first(key.begin);
  const QStringView middle = all.sliced(key.begin, key.end - key.begin);
  const QStringView tail = all.sliced(key.end);

  std::optional<QString> cut_after;
  if (!tail.isEmpty()) {
    cut_after = LargestFitting(tail.size() - 1, width, measure, [&](auto k) {
      return Joined({head, middle, Ellipsis(), End(tail, k)});
    });
  }
  std::optional<QString> cut_before;
  if (!head.isEmpty()) {
    cut_before = LargestFitting(head.size() - 1, width, measure, [&](auto k) {
      return Joined({Start(head, k), Ellipsis(), middle, tail});
    });
  }
  if (cut_after && cut_before)
    return cut_before->size() > cut_after->size() ? cut_before : cut_after;
  if (cut_after) return cut_after;
  if (cut_before) return cut_before;
  if (head.isEmpty() || tail.isEmpty()) return std::nullopt;

  // Of the k characters kept around the key, the start gets one half and
  // the end the other, or what the shorter side leaves over.
  return LargestFitting(
      head.size() + tail.size() - 2, width, measure, [&](qsizetype k) {
        qsizetype from_head = std::min(head.size() - 1, (k + 1) / 2);
        const qsizetype from_tail = std::min(tail.size() - 1, k - from_head);
        from_head = std::min(head.size() - 1, k - from_tail);
        return Joined({Start(head, from_head), Ellipsis(), middle, Ellipsis(),
                       End(tail, from_tail)});
      });
}

struct PathParts {
  QString name;
  QString folder;
};

PathParts Split(const QString& path) {
  const qsizetype last = std::max(path.lastIndexOf(QLatin1Char('/')),
                                  path.lastIndexOf(QLatin1Char('\\')));
  if (last < 0 || last == path.size() - 1) return {path, QString()};
  QString folder = path.left(last);
  // A root keeps its separator: "/", "C:\".
  if (folder.isEmpty() || folder.endsWith(QLatin1Char(':')))
    folder = path.left(last + 1);
  return {path.mid(last + 1), folder};
}

}  // namespace

QString ElideApart(const QString& text, const std::vector<QString>& neighbours,
                   int width, const TextWidth& measure, Shorten otherwise) {
  if (measure(text) <= width) return text;

  // What differs from every neighbour, and failing that, what differs from
  // the closest one alone.
  std::optional<Span> all;
  std::optional<Span> closest;
  for (const QString& neighbour : neighbours) {
    const std::optional<Span> span = Differing(text, neighbour);
    if (!span) continue;
    if (!all) {
      all = closest = span;
      continue;
    }
    all =
        Span{std::min(all->begin, span->begin), std::max(all->end, span->end)};
    if (span->end - span->begin < closest->end - closest->begin) closest = span;
  }
  std::vector<Span> keys;
  for (const std::optional<Span>& span : {all, closest}) {
    if (span) keys.push_back(ToWords(text, *span));
  }
  for (const std::optional<Span>& span : {all, closest}) {
    if (span && span->end > span->begin) keys.push_back(*span);
  }
  for (size_t k = 0; k < keys.size(); ++k) {
    if (k > 0 && keys[k] == keys[k - 1]) continue;
    if (std::optional<QString> kept =
            KeepingWhole(text, keys[k], width, measure))
      return *kept;
  }
  return otherwise == Shorten::kStart ? ShortenedStart(text, width, measure)
                                      : ShortenedMiddle(text, width, measure);
}

ItemText ItemTextFor(const QString& path,
                     const std::vector<QString>& neighbour_paths, int width,
                     const TextWidth& measure) {
  const PathParts parts = Split(path);
  std::vector<QString> names;
  std::vector<QString> folders;
  for (const QString& neighbour : neighbour_paths) {
    PathParts other = Split(neighbour);
    names.push_back(std::move(other.name));
    folders.push_back(std::move(other.folder));
  }
  ItemText item;
  item.name = ElideApart(parts.name, names, width, measure);
  if (item.name != parts.name || parts.folder.isEmpty()) return item;

  const int room =
      width - measure(parts.name) - measure(QStringView(kFolderSeparator));
  QString folder =
      ElideApart(parts.folder, folders, room, measure, Shorten::kStart);
  // A shortened folder shows at least a few characters, or nothing: "…os"
  // tells nothing.
  constexpr qsizetype kFewest = 6;
  if (folder != parts.folder &&
      folder.size() - folder.count(kEllipsis) < kFewest)
    return item;
  item.folder = std::move(folder);
  return item;
}

QString OneLine(QString text) {
  QString line;
  line.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\r' || c == u'\n' || c == 0x85 || c == 0x2028 || c == 0x2029) {
      // A break of CR LF is one break.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      line += QChar(kLineBreakMark);
    } else if (c == u'\t') {
      line += QChar(kTabMark);
    } else if (c < 0x20 || c == 0x7F) {
      line += QChar(QChar::ReplacementCharacter);
    } else {
      line += text[i];
    }
  }
  return line;
}

}  // namespace zantor::ui
