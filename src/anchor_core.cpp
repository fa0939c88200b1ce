// Keeps the library non-empty while its folders are filled in.
namespace anchor_core { int anchor = 0; }
