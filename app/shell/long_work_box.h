#pragma once
// The progress box of long work (a history load, opening a station's definition file): the
// caption, a bar over the steps and a Cancel button. Unattended runs have none: the work writes
// one status log line instead.

#include "platform/long_work.h"

#include <QPointer>
#include <QProgressDialog>

class CLongWorkBox : public ILongWorkBox {
public:
    CLongWorkBox() = default;
    ~CLongWorkBox() override;
    void Open(const std::string& caption, int total, ELongWorkBox kind) override;
    void Show(int done) override;
    bool WasCancelled() const override;
    void Close() override;

    // The box while it is up (tests take its picture and press its button).
    QProgressDialog* GetDialog() const { return m_dialog; }

private:
    QPointer<QProgressDialog> m_dialog;
};
