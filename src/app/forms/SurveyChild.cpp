#include "SurveyChild.h"
