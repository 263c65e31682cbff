# Files compiled on their own in unity builds: their file-local names collide with another
# file's of the same target. Paths are relative to the project folder.
set(ZAVELO_UNITY_ALONE
)
