// Lets a library of windows exist before its first window does.
