#pragma once

#include <QPixmap>

// The preview pictures of the question types: a sketch of how the handheld
// shows a question of the type at a position of the editor's type list.
class QuestionTypePicture
{
public:
    static constexpr int Width = 240;
    static constexpr int Height = 268;

    // The picture of list position 0 to 18; a blank picture for any other.
    static QPixmap Draw(int position);
};
