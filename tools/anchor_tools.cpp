// Keeps the library non-empty while its folders are filled in.
namespace anchor_tools { int anchor = 0; }
