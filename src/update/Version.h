#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <compare>

class QDataStream;

// A dotted version number. All components are kept, but only the first three
// (missing ones count as 0) take part in equality and ordering, so 1.6 equals
// 1.6.0 and 1.2.3.4 equals 1.2.3.
class Version {
public:
  QList<qint64> components;

  Version() = default;
  explicit Version(QList<qint64> components) : components(std::move(components)) {}

  // Trims white space around the text, then keeps each full-stop separated
  // piece that is a whole number and drops everything else. A number beyond
  // 64 bits makes the whole version unreadable: no components at all.
  static Version parse(QStringView text);
  static Version fromString(QStringView text) { return parse(text); }

  qint64 major() const { return component(0); }
  qint64 minor() const { return component(1); }
  qint64 patch() const { return component(2); }
  QString description() const;
  QString toString() const { return description(); }

  friend bool operator==(const Version &a, const Version &b) { return (a <=> b) == 0; }
  // Weak, not strong: 1.2.3.4 and 1.2.3 are equivalent yet still distinguishable.
  friend std::weak_ordering operator<=>(const Version &a, const Version &b);

private:
  qint64 component(qsizetype index) const { return components.value(index, 0); }
};

inline Version operator""_version(const char *text, std::size_t length) {
  return Version::parse(QString::fromUtf8(text, qsizetype(length)));
}

// Stored as its description, so a saved version reads back through parse().
QDataStream &operator<<(QDataStream &stream, const Version &version);
QDataStream &operator>>(QDataStream &stream, Version &version);
