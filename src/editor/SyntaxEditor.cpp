#include "editor/SyntaxEditor.h"

namespace corvatine {

CSyntaxEditor& GetSyntaxEditor() {
    static CSyntaxEditor editor;
    return editor;
}

}  // namespace corvatine
