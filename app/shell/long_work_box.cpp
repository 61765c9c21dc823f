#include "app/shell/long_work_box.h"

#include "app/shell/qt_user_interaction.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>

CLongWorkBox::~CLongWorkBox() { Close(); }

void CLongWorkBox::Open(const std::string& caption, int total, ELongWorkBox kind)
{
    Close();
    m_dialog = new QProgressDialog(QString::fromStdString(caption), QObject::tr("Cancel"), 0, std::max(total, 1),
                                   CQtUserInteraction::WindowForBox(nullptr));
    m_dialog->setWindowTitle(QObject::tr("Sorvane"));
    m_dialog->setMinimumDuration(0);  // the work has decided that it is long
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setWindowModality(kind == ELongWorkBox::Modal ? Qt::ApplicationModal : Qt::NonModal);
    m_dialog->setValue(0);
    m_dialog->show();
    m_dialog->raise();
}

void CLongWorkBox::Show(int done)
{
    if (!m_dialog) return;
    m_dialog->setValue(std::min(done, m_dialog->maximum()));
    // The termination signals come through a socket notifier: they are left for the event loop,
    // the work sees them as a stop request.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

bool CLongWorkBox::WasCancelled() const { return m_dialog && m_dialog->wasCanceled(); }

void CLongWorkBox::Close()
{
    if (m_dialog) delete m_dialog.data();
}
