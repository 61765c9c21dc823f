// A class of a library that links Qt's SQL module.
#pragma once
#include <QSqlDatabase>
#include <QString>

class CSqlRecord
{
public:
    QString Name() const;

private:
    QSqlDatabase m_database;
};
