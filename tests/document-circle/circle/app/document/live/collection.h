/*
 * Declares Collect() on a forward-declared CDoc, since a reference needs no full type.
 */
#pragma once
class CDoc;
void Collect(CDoc& doc);
