/*
 * Watches the mouse over menus and sends the target window a status tip that explains a disabled
 * item, then works out that explanation from the command id and a few facts about the active
 * document. The event filter finds the action under the mouse and asks the callback given at
 * construction for its text; an empty text sends nothing. DisabledCommandReason picks the text by
 * id first and falls back to the general facts, handing most setup commands to
 * SetupCommandDisabledReason. Neither text function checks that the command is really disabled:
 * the filter does that before it asks.
 */
#include "app/shell/disabled_item_reasons.h"

#include "app/document/kav_doc.h"
#include "app/shell/command_ids.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusTipEvent>

// The target is also the QObject parent, so the filter is deleted with the window it reports to.
CDisabledItemReasons::CDisabledItemReasons(QWidget* target, Reason reason)
    : QObject(target), m_target(target), m_reason(std::move(reason))
{
}

void CDisabledItemReasons::Watch(QMenu* menu)
{
    // The mark is kept on the menu itself, so a repeated call ends here, even one from another
    // CDisabledItemReasons object: the first to watch a menu stays its only watcher.
    if (!menu || menu->property("disabledItemReasons").toBool()) return;
    menu->setProperty("disabledItemReasons", true);
    // Without tracking, a widget gets move events only while a button is held, and merely pointing
    // at an item would give no reason.
    menu->setMouseTracking(true);
    menu->installEventFilter(this);
}

void CDisabledItemReasons::WatchTree(QMenu* menu)
{
    if (!menu) return;
    Watch(menu);
    // Goes down even through menus already marked: Watch returns early for them, but a submenu
    // added deeper down since then is still reached.
    for (QAction* action : menu->actions())
        if (action->menu()) WatchTree(action->menu());
}

bool CDisabledItemReasons::eventFilter(QObject* watched, QEvent* event)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    // A submenu added after the menu was first watched is watched once the menu shows.
    if (menu && event->type() == QEvent::Show) {
        for (QAction* action : menu->actions())
            if (action->menu()) WatchTree(action->menu());
        return false;
    }
    // Each path returns false, so the menu still handles the event itself and its highlighting and
    // opening work as usual.
    if (event->type() != QEvent::MouseMove) return false;
    if (!menu || !m_target) return false;
    QAction* action = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // An enabled action is left alone because Qt sends its status tip itself; a separator has no
    // command to explain.
    if (!action || action->isEnabled() || action->isSeparator()) return false;
    const QString reason = m_reason ? m_reason(*action) : QString();
    if (reason.isEmpty()) return false;
    // sendEvent delivers before it returns, so the event may live on the stack.
    QStatusTipEvent tip(reason);
    QCoreApplication::sendEvent(m_target, &tip);
    return false;
}

// Gets only the id, so it cannot tell which condition failed: each text names the conditions
// together. ID_SETUP_PROCESSING_SOURCE has no case and would get the default text here.
QString SetupCommandDisabledReason(unsigned commandId)
{
    switch (commandId) {
    case ID_SETUP_FTIR:
    case ID_SETUP_SITE:
        return QStringLiteral("Only a document that collects from the FTIR is set up here, before it is first started.");
    case ID_SETUP_ANALYSIS:
        return QStringLiteral("Only a collect-and-process document that is not opened from a file is set up here, "
                              "before it is first started.");
    case ID_SETUP_GAS_CALIBRATION:
        return QStringLiteral("Gas calibration needs a concentration algorithm and a document that collects from the "
                              "FTIR, before it is first started.");
    case ID_SETUP_AVERAGING:
        return QStringLiteral("Concentration averaging is set up for a processing document before it is first "
                              "started, not in playback.");
    case ID_START_LN2_FILL:
        return QStringLiteral("The site uses no liquid nitrogen controller, or the controller is not connected.");
    default:
        return QStringLiteral("No open document takes this command.");
    }
}

// The order of the tests decides the text: a missing document is named before playback or running
// is looked at. For ID_DOC_RUN_STEP with dataDocumentActive and playback both true the answer is
// the last frame; with dataDocumentActive false it is noDocument, whatever playback says.
QString DisabledCommandReason(unsigned commandId, const CCommandFacts& facts)
{
    const QString noDocument =
        QStringLiteral("No data document is active: open or create one, or click one of its windows.");
    switch (commandId) {
    case ID_SETUP_FTIR: case ID_SETUP_SITE: case ID_SETUP_ANALYSIS: case ID_SETUP_GAS_CALIBRATION:
    case ID_SETUP_AVERAGING: case ID_START_LN2_FILL:
        return facts.dataDocumentActive ? SetupCommandDisabledReason(commandId) : noDocument;
    case ID_DOC_RUN_START: case ID_DOC_RUN_STEP:
        if (!facts.dataDocumentActive) return noDocument;
        return facts.playback ? QStringLiteral("The document is at its last frame.")
                              : QStringLiteral("The document runs, or another document is busy: wait, or click Stop.");
    case ID_DOC_RUN_STOP:
        return facts.dataDocumentActive
                   ? QStringLiteral("Nothing runs: no document is started, stepping or waiting for its next cycle.")
                   : noDocument;
    case ID_DOC_RUN_BACKSTEP: case ID_DOC_RUN_REWIND:
        if (!facts.dataDocumentActive) return noDocument;
        return facts.playback ? QStringLiteral("The document is at its first frame, or rewinds already.")
                              : QStringLiteral("Only in playback: click End first.");
    case ID_DOC_RUN_FAST_FORWARD:
        if (!facts.dataDocumentActive) return noDocument;
        return facts.playback ? QStringLiteral("The document is at its last frame, or fast-forwards already.")
                              : QStringLiteral("Only in playback: click End first.");
    case ID_DOC_RUN_END:
        if (!facts.dataDocumentActive) return noDocument;
        return facts.playback ? QStringLiteral("The document is in playback already.")
                              : QStringLiteral("The document has no frame yet.");
    case ID_DOC_FILE_SAVE:
        return facts.dataDocumentActive ? QStringLiteral("The document has no changes to save.") : noDocument;
    case ID_DOC_FILE_SAVE_AS:
        if (!facts.dataDocumentActive) return noDocument;
        // Running is tested first because the user can end it with Stop; only a stopped document
        // is told that it has no changes.
        return facts.running ? QStringLiteral("Not while the document runs: click Stop first.")
                             : QStringLiteral("The document has no changes to save.");
    case ID_MOVE_TO_FRAME: case ID_CALCULATE_AVERAGES:
        if (!facts.dataDocumentActive) return noDocument;
        return QStringLiteral("Only a processing document in playback: click End first.");
    // No fact is needed: UpdateDocumentCommands disables these two just when there is no active
    // document.
    case ID_WINDOW_ARRANGE_DOCUMENT: case ID_WINDOW_ORIGINAL_DOCUMENT:
        return noDocument;
    case ID_WINDOW_ARRANGE_ALL:
        return QStringLiteral("No document is open.");
    case ID_FILE_PRINT: case ID_WINDOW_CLOSE_ACTIVE:
        return QStringLiteral("No document window is active: click one first.");
    // UpdateDocumentCommands disables these while CDocumentCommands has no CDocumentWindows, which
    // is made only over a CDocumentManager.
    case ID_FILE_NEW: case ID_TOOLS_NEA_NOISE_TEST: case ID_TOOLS_ALIGNMENT:
        return QStringLiteral("This station has no document manager.");
    case ID_FILE_MRU_FILE1:
        // The placeholder shows only while the list is empty.
        return QStringLiteral("No recent file: the list of recent files is empty.");
    case ID_TOOLS_FIND_FTIR_PEAK:
        return QStringLiteral("The peak amplitude search needs the positioner's search setup.");
    case ID_TOOLS_CREATE_PNN:
        return QStringLiteral("The neural network weight file tool is not part of this version.");
    case ID_OPTIONS_LIBRARY_SEARCH:
        return QStringLiteral("Not while a document runs: click Stop first.");
    case ID_SETUP_DCS:
        return QStringLiteral("Needs an active document that collects and processes, and DCS hardware in this computer.");
    default: break;
    }
    // Reached by ids without a case above. A display command is judged by the active document, a
    // view command by the active window: with viewCommand true and windowActive false the user is
    // told to click a window. If both flags were set, the display text would win.
    if (facts.displayCommand)
        return facts.dataDocumentActive ? QStringLiteral("The active document has no data for this window.") : noDocument;
    if (facts.viewCommand)
        return facts.windowActive ? QStringLiteral("The active window does not take this command.")
                                  : QStringLiteral("No document window is active: click one first.");
    return facts.dataDocumentActive ? QStringLiteral("The active document does not take this command now.")
                                    : QStringLiteral("Not available now: it needs an active document.");
}
