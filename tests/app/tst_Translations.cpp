#include "SettingsStore.h"
#include "Translations.h"
#include "WorkflowServices.h"
#include "engine/ConversionOptions.h"
#include "engine/ExternalTools.h"
#include "log/Logger.h"

#include <QKeySequence>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(BrevantoPlugin)
Q_IMPORT_QML_PLUGIN(Brevanto_BackendPlugin)

// The real window under the pseudo-translation (LANGUAGE=en_XA), which wraps every
// translated text in ⟦ ⟧: a word outside those brackets bypassed translation.
// Every panel is visited with its form's variants, a run is shown with its steps,
// and the error, quit, success and failure alerts and the About dialog are opened.
// Hidden items are read too: a text need not be on screen to be bare.
class TestTranslations : public QObject {
  Q_OBJECT

  QTemporaryDir m_output;
  QTemporaryDir m_settingsFolder;
  SettingsStore m_store{m_settingsFolder.filePath(QStringLiteral("settings.conf")), nullptr};
  WorkflowServices m_services{m_store, Logger::shared(),
                              ExternalTools::inBundle(QStringLiteral(BREVANTO_TEST_BUNDLE_DIR)),
                              true};
  QQmlApplicationEngine m_engine;
  QQuickWindow *m_window = nullptr;
  QStringList m_bare;

  static const QObject *ownerOf(const QObject *object) {
    const auto *item = qobject_cast<const QQuickItem *>(object);
    return item && item->parentItem() ? item->parentItem() : object->parent();
  }

  // Texts that are no one's words to translate: the product's name, its
  // copyright and license, paths and names the user chose, what the converter
  // itself printed, and shortcuts (Qt's own catalogue names the keys). An
  // accessible name or a content label repeats the text of the nearest named
  // object it belongs to.
  static bool isData(const QObject *object, const char *property, const QString &text) {
    static const QStringList dataObjects{
        QStringLiteral("shortcutHint"),      QStringLiteral("aboutConverterPath"),
        QStringLiteral("stepProgressText"),  QStringLiteral("failureDetail"),
        QStringLiteral("identifierField"),   QStringLiteral("selectedLocationName"),
        QStringLiteral("destinationButton"), QStringLiteral("aboutLegal")};
    const bool isOwnText = qstrcmp(property, "text") == 0 || qstrcmp(property, "name") == 0;
    const QObject *named = object;
    while (named && named->objectName().isEmpty()) {
      named = ownerOf(named);
    }
    const bool isDataObject = named && dataObjects.contains(named->objectName());
    const bool isShortcut = text.contains(QLatin1Char('+')) &&
                            !QKeySequence::fromString(text, QKeySequence::NativeText).isEmpty();
    return (isOwnText && isDataObject) || isShortcut ||
           text == QStringLiteral("Brevanto Model Converter");
  }

  void check(const QObject *object, const char *property, const QString &text) {
    static const QRegularExpression wrapped(QStringLiteral("⟦[^⟧]*⟧"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    if (word.match(QString(text).remove(wrapped)).hasMatch() && !isData(object, property, text)) {
      m_bare << QStringLiteral("%1 %2 %3: \"%4\"")
                    .arg(QString::fromLatin1(object->metaObject()->className()),
                         object->objectName(), QString::fromLatin1(property), text);
    }
  }

  void checkProperty(const QObject *object, const char *name) {
    const QVariant value = object->property(name);
    if (value.typeId() == QMetaType::QString) {
      check(object, name, value.toString());
    }
  }

  void collect(QObject *object, QSet<QObject *> &seen) {
    if (!object || seen.contains(object)) {
      return;
    }
    seen.insert(object);
    // The log's rows are the converter's records.
    if (object->objectName() == QStringLiteral("logList")) {
      return;
    }
    for (const char *name : {"text", "title", "placeholderText", "toolTip", "message"}) {
      checkProperty(object, name);
    }
    // Accessible names live in attached objects, children of their item.
    if (object->inherits("QQuickAccessibleAttached")) {
      checkProperty(object, "name");
      checkProperty(object, "description");
    }
    for (const QString &filter : object->property("nameFilters").toStringList()) {
      check(object, "nameFilters", filter);
    }
    for (QObject *child : object->children()) {
      collect(child, seen);
    }
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
      for (QQuickItem *child : item->childItems()) {
        collect(child, seen);
      }
    }
  }

  void collectWindow() {
    QSet<QObject *> seen;
    collect(m_window, seen);
    collect(m_window->contentItem(), seen);
  }

  // Reports and forgets the bare texts found so far.
  void verifyNoBareText() {
    m_bare.removeDuplicates();
    const QString found = m_bare.join(QLatin1Char('\n'));
    m_bare.clear();
    QVERIFY2(found.isEmpty(), qPrintable(found));
  }

  // Items a view or a loader made need not be QObject children of the window.
  static QObject *findIn(QObject *object, const QString &name) {
    if (object->objectName() == name) {
      return object;
    }
    for (QObject *child : object->children()) {
      if (QObject *found = findIn(child, name)) {
        return found;
      }
    }
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
      for (QQuickItem *child : item->childItems()) {
        if (QObject *found = findIn(child, name)) {
          return found;
        }
      }
    }
    return nullptr;
  }

  QObject *find(const char *name) const {
    const QString wanted = QString::fromLatin1(name);
    QObject *found = findIn(m_window, wanted);
    return found ? found : findIn(m_window->contentItem(), wanted);
  }

  bool isOpen(const char *popup) const {
    QObject *found = find(popup);
    return found && found->property("opened").toBool();
  }

  QObject *modelWorkflow() const {
    return find("detailColumn")->property("modelConverter").value<QObject *>();
  }

  void select(const char *panel) {
    m_window->setProperty("selection", QString::fromLatin1(panel));
    QTest::qWait(100);
  }

private slots:
  void initTestCase() {
    QVERIFY(m_output.isValid());
    QVERIFY(Translations::install(*QCoreApplication::instance(), QLocale::system(),
                                  QStringLiteral(BREVANTO_TEST_PSEUDO_QM_DIR)));
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    m_services.offerTo(m_engine);
    m_engine.load(QUrl(QStringLiteral("qrc:/Brevanto/Main.qml")));
    QVERIFY(!m_engine.rootObjects().isEmpty());
    m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().first());
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
  }

  // Without this the silence of the checks below would prove nothing.
  void aBareWordIsFound() {
    QObject probe;
    check(&probe, "text", QStringLiteral("⟦Çöñvéršîöñ⟧ failed"));
    check(&probe, "text", QStringLiteral("⟦Éłàpšéd 3 š⟧"));
    QCOMPARE(m_bare.size(), 1);
    m_bare.clear();
  }

  void everyPanelAndFormVariant() {
    for (const char *panel : {"adapter", "controlNet", "log", "model"}) {
      select(panel);
      collectWindow();
    }
    QObject *workflow = modelWorkflow();
    workflow->setProperty("origin", QVariant::fromValue(ModelOrigin::checkpoint));
    workflow->setProperty("outputSize", QVariant::fromValue(OutputSize::custom));
    workflow->setProperty("computeUnits", QVariant::fromValue(ComputeUnits::cpuAndGPU));
    workflow->setProperty("loadEmbeddings", true);
    QTest::qWait(100);
    collectWindow();
    workflow->setProperty("origin", QVariant::fromValue(ModelOrigin::diffusers));
    QTest::qWait(100);
    collectWindow();
    verifyNoBareText();
  }

  void aboutDialog() {
    QMetaObject::invokeMethod(find("aboutAction"), "trigger");
    QTRY_VERIFY(isOpen("aboutDialog"));
    collectWindow();
    QMetaObject::invokeMethod(find("aboutDialog"), "close");
    verifyNoBareText();
  }

  void runsAndAlerts() {
    select("model");
    QObject *workflow = modelWorkflow();
    workflow->setProperty("origin", QVariant::fromValue(ModelOrigin::huggingface));
    workflow->setProperty("outputLocation", QUrl::fromLocalFile(m_output.path()));
    workflow->setProperty("huggingfaceIdentifier", QString());

    // No identifier: the error alert.
    QMetaObject::invokeMethod(workflow, "start");
    QTRY_VERIFY(isOpen("errorDialog"));
    collectWindow();
    workflow->setProperty("showError", false);

    // The quit alert while a run goes on (the run counts from its start), the
    // run's steps, then its success.
    workflow->setProperty("huggingfaceIdentifier", QStringLiteral("org/model"));
    qputenv("BREVANTO_STANDIN_DELAY", "0.05");
    QMetaObject::invokeMethod(workflow, "start");
    QVERIFY(!workflow->property("process").isNull());
    QMetaObject::invokeMethod(m_window, "requestQuit");
    QTRY_VERIFY(isOpen("quitAlert"));
    QTRY_VERIFY(find("stepRow_1"));
    collectWindow();
    QMetaObject::invokeMethod(find("quitAlert"), "reject");
    QTRY_VERIFY_WITH_TIMEOUT(isOpen("successDialog"), 60000);
    collectWindow();
    workflow->setProperty("showSuccess", false);

    // A run that fails.
    qputenv("BREVANTO_STANDIN_FAIL_AT", "unet");
    QMetaObject::invokeMethod(workflow, "start");
    QTRY_VERIFY_WITH_TIMEOUT(isOpen("failureDialog"), 60000);
    collectWindow();
    qunsetenv("BREVANTO_STANDIN_FAIL_AT");
    qunsetenv("BREVANTO_STANDIN_DELAY");
    verifyNoBareText();
  }
};

QTEST_MAIN(TestTranslations)
#include "tst_Translations.moc"
