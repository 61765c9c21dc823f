#pragma once
// Setters of a record's fields change the record they are given: not hooks. A g_name in a
// comment is not a global either.
class CRecord;
void SetRecordCount(CRecord& record, int count);
class CReader {
public:
    explicit CReader(const CRecord& record);
    void SetLimit(int limit);
};
