/*
 * Stores a two-dimensional grid in one vector and checks both indices on each element access. The
 * exception is a plain enum value, so a handler must catch CMatrix<T>::MatrixException; catching
 * std::exception does not see it.
 */
#pragma once
// CMatrix<T>: a dense rows x columns matrix, row-major in one vector. At throws
// MatrixException::OutOfRange for an index outside the matrix.

#include <cstddef>
#include <vector>

template <typename T>
class CMatrix {
public:
    enum MatrixException { OutOfRange };

    CMatrix() = default;
    CMatrix(const CMatrix&) = default;
    CMatrix& operator=(const CMatrix&) = default;
    virtual ~CMatrix() = default;

    // Discards the old elements and makes rows x columns copies of fill.
    virtual void Resize(int rows, int columns, const T& fill = T())
    {
        // Tested before any member changes, so a refused size leaves the matrix as it was.
        if (rows < 0 || columns < 0) throw OutOfRange;
        m_rows = rows;
        m_columns = columns;
        // Widening before multiplying keeps the product from overflowing int. Here and in Fill the
        // value must not be a reference to an element of this matrix, since assign replaces the
        // elements.
        m_elements.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), fill);
    }
    virtual void Fill(const T& value) { m_elements.assign(m_elements.size(), value); }
    virtual void Assign(const CMatrix& other)
    {
        if (this != &other) *this = other;
    }
    virtual T& At(int row, int column)
    {
        // The offset alone would not reveal a bad column: in a 3 x 4 matrix, (0, 5) gives offset
        // 5, which is the element (1, 1).
        Check(row, column);
        return m_elements[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column)];
    }
    virtual const T& At(int row, int column) const
    {
        Check(row, column);
        return m_elements[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) + static_cast<std::size_t>(column)];
    }

    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    bool Contains(int row, int column) const { return row >= 0 && row < m_rows && column >= 0 && column < m_columns; }

private:
    void Check(int row, int column) const
    {
        if (!Contains(row, column)) throw OutOfRange;
    }

    int m_rows = 0;
    int m_columns = 0;
    std::vector<T> m_elements;
};
