#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(BrevantoPlugin)
Q_IMPORT_QML_PLUGIN(Brevanto_BackendPlugin)

class QmlTestSetup : public QObject {
  Q_OBJECT

public slots:
  void applicationAvailable() {
    QCoreApplication::setOrganizationName(QStringLiteral("Brevanto"));
    QCoreApplication::setApplicationName(QStringLiteral("BrevantoModelConverter"));
  }
  void qmlEngineAvailable(QQmlEngine *engine) {
    engine->addImportPath(QStringLiteral("qrc:/"));
  }
};

QUICK_TEST_MAIN_WITH_SETUP(brevanto_qml, QmlTestSetup)

#include "QmlTestMain.moc"
