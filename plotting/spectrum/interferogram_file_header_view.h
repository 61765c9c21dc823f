#pragma once
// The "File Header" text window of a data document: a two-column listing of the header of the
// document's processing-source data file, coded values by name, flags as "True" or "False",
// numbers in C formats.

#include "plotting/text/font_scroll_view.h"

#include <QPoint>
#include <QString>
#include <QStringList>

class CProcessingSourceParameters;

class CInterferogramFileHeaderView : public CFontScrollView {
    Q_OBJECT
public:
    static constexpr int kLineCount = 45;
    static constexpr const char* kNoHeaderText = "No processing source file header available";

    explicit CInterferogramFileHeaderView(QWidget* parent = nullptr);
    ~CInterferogramFileHeaderView() override;

    void DrawView(QPainter& painter) override;

    const QStringList& GetLabels() const { return m_labels; }
    // The value texts of the 45 lines (the memo's four lines joined by '\n').
    static QStringList FormatValues(const CProcessingSourceParameters& p);
    // The notice drawn by the last drawing without a header, and where (empty otherwise).
    const QString& GetNoticeText() const { return m_notice; }
    QPoint GetNoticePosition() const { return m_noticePosition; }

private:
    const CProcessingSourceParameters* GetHeader() const;

    QStringList m_labels;
    QString m_notice;
    QPoint m_noticePosition;
};
