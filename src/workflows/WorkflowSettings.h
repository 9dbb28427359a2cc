#pragma once

#include <QMetaEnum>
#include <QString>
#include <QUrl>
#include <optional>

// The members one declared setting gives a workflow. A workflow lists its
// settings once, as a table macro whose rows are
//   SETTING(name, setter, key, Type, default)     for bool, qint64 and QString,
//   LOCATION(name, setter, key)                   for a file URL that may be absent,
//   OPTION(name, setter, key, Enum, default, unrecognised)
//   FLAG(name, setter, key, default)               for a bool the converter's choices
//                                                  take as it stands, under the same name
// and expands that table with the macros below in its class body, with
// BREVANTO_ANNOUNCE_SETTING in its announceSetting(), and, where it has flags,
// with BREVANTO_PASS_FLAG (and BREVANTO_SKIP_SETTING for the other rows) where
// it fills the choices. A key is a text literal or
// an expression naming one of the workflow's own keys. Views see an option as
// its enum's int value and an absent location as an empty URL.

#define BREVANTO_SETTING_MEMBERS(name, setter, key, Type, fallback)                                \
  Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                                \
                                                                                                   \
public:                                                                                            \
  Type name() const {                                                                              \
    return settingValue(settingKey(key), Type(fallback));                                          \
  }                                                                                                \
  void setter(const Type &value) {                                                                 \
    storeSetting(settingKey(key), value);                                                          \
  }                                                                                                \
  Q_SIGNAL void name##Changed();

#define BREVANTO_LOCATION_MEMBERS(name, setter, key)                                               \
  Q_PROPERTY(QUrl name READ name##Url WRITE setter##Url NOTIFY name##Changed)                      \
                                                                                                   \
public:                                                                                            \
  std::optional<QUrl> name() const {                                                               \
    return settingLocation(settingKey(key));                                                       \
  }                                                                                                \
  void setter(const std::optional<QUrl> &location) {                                               \
    storeSettingLocation(settingKey(key), location);                                               \
  }                                                                                                \
  QUrl name##Url() const {                                                                         \
    return name().value_or(QUrl());                                                                \
  }                                                                                                \
  void setter##Url(const QUrl &url) {                                                              \
    setter(url.isEmpty() ? std::nullopt : std::optional(url));                                     \
  }                                                                                                \
  Q_SIGNAL void name##Changed();

#define BREVANTO_OPTION_MEMBERS(name, setter, key, Enum, fallback, unrecognised)                   \
  Q_PROPERTY(int name READ name##Case WRITE setter##Case NOTIFY name##Changed)                     \
                                                                                                   \
public:                                                                                            \
  Enum name() const {                                                                              \
    return parse##Enum(settingValue(settingKey(key), rawValue(fallback))).value_or(unrecognised);  \
  }                                                                                                \
  void setter(Enum option) {                                                                       \
    storeSetting(settingKey(key), rawValue(option));                                               \
  }                                                                                                \
  int name##Case() const {                                                                         \
    return int(name());                                                                            \
  }                                                                                                \
  /* A value outside the enumeration is ignored. */                                                \
  void setter##Case(int value) {                                                                   \
    if (QMetaEnum::fromType<Enum>().valueToKey(value)) {                                           \
      setter(Enum(value));                                                                         \
    }                                                                                              \
  }                                                                                                \
  Q_SIGNAL void name##Changed();

#define BREVANTO_FLAG_MEMBERS(name, setter, key, fallback)                                         \
  BREVANTO_SETTING_MEMBERS(name, setter, key, bool, fallback)

// One flag copied into `choices`, and nothing for the other rows.
#define BREVANTO_PASS_FLAG(name, ...) choices.name = name();
#define BREVANTO_SKIP_SETTING(...)

// One row of the key-to-signal dispatch inside announceSetting(const QString &key).
#define BREVANTO_ANNOUNCE_SETTING(name, setter, key_, ...)                                         \
  if (key == settingKey(key_)) {                                                                   \
    emit name##Changed();                                                                          \
    return true;                                                                                   \
  }
