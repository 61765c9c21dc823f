/*
 * Asks for one whole number of meters and remembers it between uses. The constructor loads the
 * stored value into the box, accept() checks the box and takes the number over, and done() stores
 * it, so the number has to be read before done() runs.
 */
#include "setup/configuration-dialogs/path_length_dialog.h"

#include "plotting/widgets/help_topic.h"
#include "platform/settings_store.h"
#include "plotting/widgets/bound_boxes.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace {
constexpr const char* kSection = "PathLengthDialog";
constexpr const char* kEntry = "PathLength";
} // namespace

CPathLengthDialog::CPathLengthDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Round Trip Path Length"));
    m_pathLength = GetProfileInt(kSection, kEntry, m_pathLength);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("The path length for these results is not available."), this), 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Enter the round trip path length to use for this conversion:"), this), 1, 0, 1, 3);
    m_box = new QLineEdit(IntText(m_pathLength), this);
    grid->addWidget(m_box, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("meters"), this), 2, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    grid->addWidget(buttons, 3, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelpTopic(this, 0); });
}

void CPathLengthDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_centred) return;
    m_centred = true;
    // Centres on the first showing only. The screen's own origin is added because a second screen
    // need not start at 0: a 400 x 200 frame on a 1920 x 1080 screen goes to 760, 440, and to
    // 2680, 440 if that screen starts at x = 1920.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const QSize size = frameGeometry().size();
    move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
}

void CPathLengthDialog::accept()
{
    // Read through a local, so a refused entry leaves m_pathLength as it was and the dialog open.
    int value = 0;
    if (!ReadIntBox(m_box, 0, kMaximum, value)) return;
    m_pathLength = value;
    QDialog::accept();
}

void CPathLengthDialog::done(int result)
{
    QDialog::done(result);
    // Both accept() and reject() of QDialog end in done(), hence the test: Cancel must not store
    // anything.
    if (result == QDialog::Accepted) WriteProfileInt(kSection, kEntry, m_pathLength);
}
