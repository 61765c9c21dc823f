#pragma once
// The "Baseline Distortion" window of a data document: the verdict of the current results'
// baseline distortion test, on green when the distortion stays within its limits and on red
// when not. Without
// entries in the results it shows that no results are available.

#include "view-document/kav_application_document.h"
#include "devices/diagnostics/ui/diagnostic_text.h"
#include "plotting/frame/kav_view.h"
#include "plotting/text/log_font.h"

#include <QFont>

#include <vector>

class CBaselineDistortionView : public CKavView, public IDocumentObserver {
    Q_OBJECT
public:
    static constexpr const char* kViewName = "Baseline Distortion";
    static constexpr const char* kNoDataText = "No baseline distortion results available";
    static constexpr const char* kWithinLimitsText = "Baseline distortion is in spec";
    static constexpr const char* kOutsideLimitsText = "Baseline distortion is out of spec";

    explicit CBaselineDistortionView(QWidget* parent = nullptr);

    // Arial -12 bold.
    static CLogFont DefaultLogFont();
    // The "Font" value: 13 numbers and then the face name. False (the font unchanged) for a
    // value that does not hold them all.
    static bool ParseFontSetting(const QString& value, CLogFont& font);

    void OnInitialUpdate() override;
    void DrawContents(QPainter& painter) override;
    bool HandleCommand(int id, ECommandSource source = ECommandSource::Menu) override;
    bool UpdateCommandUi(int id, CCommandUi& ui) override;
    void OnUpdate(IDocumentObserver* sender, EUpdateHint hint) override;
    std::string GetViewName() const override { return kViewName; }

    // The font dialog's choice (tests install their own).
    void OnFont();
    const CLogFont& GetLogFont() const { return m_logFont; }
    const std::vector<CDiagnosticText>& GetDrawnText() const { return m_drawn; }
    // The verdict's box of the last screen drawing (empty without data).
    QRect GetVerdictBox() const { return m_verdictBox; }

private:
    void CreateFonts(const CLogFont& font);
    int OutputText(int x, int y, const QString& text, const QFont& font, QPainter& painter);

    CLogFont m_logFont;
    QFont m_fonts[8];
    int m_widestX = 0;
    QRect m_verdictBox;
    std::vector<CDiagnosticText> m_drawn;
};
