#pragma once
// The graph of a data document's concentration history (the history graph bound to the
// document's history and its own list of displayed chemicals), and the tool bar of the history
// graph frames: the plot commands, the chemical order commands and the single-chemical combo.

#include "views/history/previous_intercepts_view.h"
#include "plotting/spectrum/spectrum_tool_bar.h"

#include <QFont>
#include <QPointer>

class CKavFrame;
class QComboBox;

class CConcentrationHistoryGraphToolBar : public CAutoRepeatToolBar {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 26;
    static constexpr int kButtonWidth = 19;
    static constexpr int kButtonHeight = 21;
    static constexpr int kImageWidth = 12;
    static constexpr int kImageHeight = 13;
    static constexpr int kComboWidth = 200;
    static constexpr int kComboSlot = 25;
    // The command of each position (0 for a separator; the last is the combo) and its repeat flag.
    static const int kSlotCommands[kSlotCount];
    static const unsigned kSlotRepeats[kSlotCount];

    explicit CConcentrationHistoryGraphToolBar(QWidget* parent = nullptr);
    ~CConcentrationHistoryGraphToolBar() override;

    QComboBox* GetComboBox() const { return m_combo; }
    const QFont& GetComboFont() const { return m_comboFont; }
    // The tool tip of a position's command ("Unzoom" ...); empty for a separator.
    static QString PromptOf(int id);
    static QPixmap MakeImage(int id);

private:
    void OnComboChosen();

    QComboBox* m_combo = nullptr;
    QFont m_comboFont;
};

// The view names whose frames carry the history graph tool bar.
const QStringList& HistoryGraphToolBarViewNames();
// Registers the tool bar's maker with the frames of those names (once).
void RegisterHistoryGraphToolBar();

class CConcentrationHistoryView : public CPreviousInterceptsView {
    Q_OBJECT
public:
    static constexpr const char* kViewName = "Concentration History";

    explicit CConcentrationHistoryView(QWidget* parent = nullptr);

    std::vector<std::string>* GetDisplayedChemicals() override;
    // The concentration-history tool bar of the view's frame (or the one set for the view).
    virtual CConcentrationHistoryGraphToolBar* GetHistoryGraphToolBar();
    QComboBox* GetChemicalCombo() override;

    // A view outside a frame uses this bar.
    void SetHistoryGraphToolBar(CConcentrationHistoryGraphToolBar* bar) { m_bar = bar; }

private:
    QPointer<CConcentrationHistoryGraphToolBar> m_bar;
};

// Makers for the window registry: a new view of the class.
CKavView* MakeConcentrationHistoryView();
