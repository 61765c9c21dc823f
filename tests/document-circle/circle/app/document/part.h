/*
 * The part holds its document by reference, so the document must outlive it.
 */
#pragma once
class CDoc;
class CPart {
public:
    explicit CPart(CDoc& doc) : m_doc(doc) {}
    void Close();
private:
    CDoc& m_doc;
};
