# Writes a C++ source that holds the named schema files as string literals,
# behind one function that answers the SQL for a database file name.
string(REPLACE "," ";" FILES "${FILES}")
list(SORT FILES)
set(_out "// Generated from resources/schema; do not edit.\n#include <QString>\n\nQString ${FUNCTION}(const QString &fileName)\n{\n")
foreach(_base ${FILES})
  file(READ ${SCHEMA_DIR}/${_base}.sql _sql)
  string(APPEND _out "    if (fileName == QLatin1String(\"${_base}.mdb\"))\n        return QString::fromUtf8(R\"rdsql(${_sql})rdsql\");\n")
endforeach()
string(APPEND _out "    return QString();\n}\n")
file(WRITE ${OUTPUT}.tmp "${_out}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
