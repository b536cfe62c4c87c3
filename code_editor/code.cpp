// The codes module of code_editor.
