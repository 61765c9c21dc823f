/*
 * Collects the version texts once, while the dialog is constructed, and shows them beside the
 * logo. The server and the database are both optional and are asked in turn before the box
 * appears, so a slow answer delays it. The accessors return what the labels show.
 */
#include "app/shell/about_dialog.h"

#include "app/shell/service_seams.h"
#include "devices/dispatch/ftir_device_dispatch.h"
#include "platform/status_reporting.h"
#include "app/shell/splash_window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

CAboutDlg::CAboutDlg(CFtirDeviceDispatch* ftirServer, IChemicalDatabase* chemicalDatabase, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("About Sorvane"));
    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap::fromImage(CMorvelLogo::DrawLogo().scaledToWidth(250, Qt::SmoothTransformation)));

    m_programVersion = new QLabel(QString::fromStdString(GetProductVersion()), this);
    // The object names let the labels be found with findChild, whatever text they show.
    m_programVersion->setObjectName("ProgramVersion");
    // Without a connection the server is not asked at all.
    QString ftir = QStringLiteral("n/a");
    if (ftirServer) {
        const CDeviceAnswer<CFtirServerVersion> version = ftirServer->ReadVersion(false);
        // The value is used only when the answer did not fail; otherwise the reason goes to the
        // log and the label keeps n/a. Major 3 and minor 12 show as 3.12.
        if (version.Failed())
            WriteStatusLog(std::string("FTIR server version not read: ") + version.failure->what());
        else
            ftir = QString::asprintf("%d.%d", version.value.major, version.value.minor);
    }
    m_ftirVersion = new QLabel(ftir, this);
    m_ftirVersion->setObjectName("FtirDriverVersion");
    QString database = QStringLiteral("n/a");
    std::string version;
    if (chemicalDatabase) {
        // Qt keeps override cursors on a stack, so this one needs its matching restore after the
        // query.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The text is taken only on success, so nothing a failed call leaves in the string is
        // shown.
        if (chemicalDatabase->GetVersion(version)) database = QString::fromStdString(version);
        QApplication::restoreOverrideCursor();
    }
    m_databaseVersion = new QLabel(database, this);
    m_databaseVersion->setObjectName("DatabaseVersion");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QGridLayout(this);
    // The logo spans rows 0 to 3 of the first column, the texts fill rows 0 to 2 beside it, and
    // the button row lies below across all three columns.
    layout->addWidget(logo, 0, 0, 4, 1);
    layout->addWidget(new QLabel(tr("Sorvane version"), this), 0, 1);
    layout->addWidget(m_programVersion, 0, 2);
    layout->addWidget(new QLabel(tr("FTIR device driver version:"), this), 1, 1);
    layout->addWidget(m_ftirVersion, 1, 2);
    layout->addWidget(new QLabel(tr("Chemical database version:"), this), 2, 1);
    layout->addWidget(m_databaseVersion, 2, 2);
    layout->addWidget(buttons, 4, 0, 1, 3);
}

QString CAboutDlg::ProgramVersion() const { return m_programVersion->text(); }
QString CAboutDlg::FtirDriverVersion() const { return m_ftirVersion->text(); }
QString CAboutDlg::DatabaseVersion() const { return m_databaseVersion->text(); }
