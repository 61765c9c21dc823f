#pragma once
// FormatEngineeringNotation's text written into a caller's buffer, for writers of many numbers
// (the results conversion) that append them without a string per value.

constexpr int kEngineeringNotationCapacity = 32;

// Writes the text (no terminating zero) and returns its length.
int FormatEngineeringNotation(char (&buffer)[kEngineeringNotationCapacity], double value, int digits);
