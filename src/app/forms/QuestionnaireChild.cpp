#include "QuestionnaireChild.h"
