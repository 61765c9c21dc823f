#pragma once
// The "Zoom Coordinates" dialog of the plots: a start and an end X value, remembered in the
// per-user profile ("ZoomCoordinatesDialog", "Start" and "End"), and, when the caller gives a
// CLS setup, its spectral regions to pick from ("%.2f\t%.2f" per region; a double click acts
// as OK). Without regions the "Regions" group is hidden and the dialog is shortened.

#include "core/util/frequency_range.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QGroupBox;
class QLineEdit;
class QListWidget;

class CLineScaleDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kSection = "ZoomCoordinatesDialog";
    static constexpr int kTextLength = 7;
    static constexpr unsigned kHelpTopic = 129;

    explicit CLineScaleDlg(std::optional<std::vector<CFrequencyRange>> regions = std::nullopt, QWidget* parent = nullptr);

    // Opens at this X range (the plot's shown range) instead of the remembered texts; each
    // value as precise as the field's seven characters allow.
    void SetRange(double start, double end);
    static QString FormatCoordinate(double value);

    float GetStart() const { return m_start; }
    float GetEnd() const { return m_end; }
    QString GetStartText() const { return m_startText; }
    QString GetEndText() const { return m_endText; }
    int GetListSelection() const { return m_listSelection; }

    QLineEdit* StartEdit() const { return m_startEdit; }
    QLineEdit* EndEdit() const { return m_endEdit; }
    QListWidget* RegionList() const { return m_list; }
    QGroupBox* RegionGroup() const { return m_regionGroup; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    float m_start = 0.0f;
    float m_end = 0.0f;
    std::optional<std::vector<CFrequencyRange>> m_regions;
    QString m_endText;
    QString m_startText;
    int m_listSelection = -1;

    QLineEdit* m_startEdit;
    QLineEdit* m_endEdit;
    QListWidget* m_list;
    QGroupBox* m_regionGroup;
};
