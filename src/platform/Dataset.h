#pragma once

#include "Database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// A dataset over one table or one query, in place of the DAO dataset
// component. Rows are read when it opens and are walked with First, Next and
// Eof; Append/Edit, field writes and Post change the table; Delete removes the
// current row. First, Next and Append post a pending change first. Query
// parameters are written :Name in the SQL text and are always bound by
// SQLite, never spliced into the text.
//
// Rows come back in insertion order (rowid), which every reader relies on:
// tables and single-table queries get that order added; a query that joins,
// groups or orders its rows itself keeps its own.
// A query of the form "SELECT * FROM Table [WHERE ...]" can also be edited;
// any other query is read-only.
class Dataset
{
public:
    explicit Dataset(Database *database = nullptr);
    ~Dataset();
    Dataset(const Dataset &) = delete;
    Dataset &operator=(const Dataset &) = delete;

    void SetDAODatabase(Database *database);
    Database *DAODatabase() const { return m_db; }

    // A whole table (its name must be a plain identifier).
    void SetTableName(const QString &table);
    // SQL text; lines are joined with line breaks.
    void SetSQL(const QString &sql);
    void SetSQL(const QStringList &lines) { SetSQL(lines.join(QLatin1Char('\n'))); }
    QString SQL() const { return m_sql; }

    // Sets the value of the :Name parameter. An empty text binds NULL, as
    // the old engine wrote it, so "= :Name" matches no row for an empty name.
    void SetParam(const QString &name, const QVariant &value);
    void ClearParams() { m_params.clear(); }

    void Open();
    void Close();
    bool Active() const { return m_active; }
    // Runs the SQL as a statement that returns no rows.
    void Execute();

    int RecordCount() const;
    void First();
    void Next();
    bool Eof() const;
    int RecNo() const { return m_cursor; }

    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    bool HasField(const QString &name) const;
    QStringList FieldNames() const { return m_columns; }
    QVariant FieldValue(const QString &name) const;
    QString FieldAsString(const QString &name) const;
    qint32 FieldAsInteger(const QString &name) const;
    bool FieldAsBoolean(const QString &name) const;
    void SetField(const QString &name, const QVariant &value);

private:
    enum class State { Browse, Insert, Edit };
    struct Row {
        qint64 rowid = 0;
        std::vector<QVariant> values;
    };

    Database &db() const;
    void requireActive() const;
    void requireRow() const;
    void checkBrowseMode();
    int columnIndex(const QString &name) const;
    QString selectSql() const;
    QString boundSql(const QString &source, QVariantList &values) const;
    static QVariant bindForm(const QVariant &value);

    Database *m_db = nullptr;
    QString m_table;        // editable table, empty for read-only queries
    QString m_sql;          // as the caller gave it
    QString m_where;        // WHERE part of an editable query
    bool m_isTable = false;
    QHash<QString, QVariant> m_params;

    bool m_active = false;
    State m_state = State::Browse;
    QStringList m_columns;
    QHash<QString, int> m_columnIndex;
    std::vector<Row> m_rows;
    int m_cursor = 0;
    Row m_buffer;
    std::vector<bool> m_modified;
};
