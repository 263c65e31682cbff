# The files outside app/Core/Storage that may name a file call on a path (the check is
# cmake/CheckRootFileCalls.cmake). Every read, listing and change of the data root goes
# through RootFiles; these work on files that lie elsewhere. Paths relative to app/.
set(ZAVELO_ROOT_FILE_CALLS_ALLOWED
  # Files the user chose: exports and attachment copies saved where the user picked,
  # imports read from the file or folder the user pointed at.
  Editor/Card/SaveTargetWriter.cpp
  Editor/DayFeed/BatchExport.cpp
  Editor/Sharing/MemoCopyExportActions.cpp
  Editor/Sharing/MemoImageExporter.cpp
  Editor/Sharing/MonthMarkdownSaver.cpp
  Export/HTMLExporter.cpp
  Import/FlomoExport.cpp
  Import/PageFolderMediaSource.cpp
  # The user's private temporary and runtime folders: speech, audio work, pasted images and
  # clipboard copies before they are imported or handed on.
  AI/SpeechAudioFolder.cpp
  Core/Feishu/FeishuVoiceConverter.cpp
  Editor/Card/MemoCardReadAloud.cpp
  Editor/DayFeed/ComposerAttachmentIntake.cpp
  Editor/Focus/FocusAttachmentImporter.cpp
  Editor/Sharing/MarkdownCopyFolder.cpp
  Voice/PrivateVoiceFolder.cpp
  Voice/SegmentedTranscriber.cpp
  Shell/DataRootChoice.cpp
  # The application's own files: its bundled pages and icons, the speech model in its data
  # folder, the test root it checks before any data root is open and makes at its first
  # write, the file the installer named to hear that the new build started.
  DesignSystem/DSIcons.cpp
  Diagrams/Engine/MermaidPages.cpp
  Voice/PocketSphinxEngine.cpp
  Shell/TestRootFolder.cpp
  Shell/UpdateReadyFile.cpp
  # Media kept outside the data root (a picture or recording the user picks, the read-aloud
  # audio in the private temporary folder): a file of the root goes through RootFiles there.
  Editor/Media/MediaFileGate.cpp)
