#pragma once

#include "questionnaires/QuestionnaireModel.h"

#include <QString>

class Database;

// Two whole versions of one stored questionnaire that a save turns into each
// other, and the check that a database holds exactly one of them: what a
// save killed at any moment must leave behind.
namespace SaveVersions {
extern const char *const Name;     // the questionnaire saved over and over
extern const char *const Other;    // a second list entry the list rewrite must keep
extern const char *const FileName; // the FileName its list entry carries

// Version `v` (0 or 1): its header and the outline that places its questions.
tagTEMPLATEHEADER Header(int v);
QuestionnaireOutline Outline(int v);

// Empty when the database passes SQLite's integrity check and holds one
// whole version (questions, report texts, sections, list rows); else what
// is wrong.
QString Check(Database &db);
} // namespace SaveVersions
