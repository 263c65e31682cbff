# The files outside app/Core/Storage that may name a file call on a path (the check is
# cmake/CheckRootFileCalls.cmake). Every read, listing and change of the data root goes
# through RootFiles; these work on files that lie elsewhere. Paths relative to app/.
set(ZAVELO_ROOT_FILE_CALLS_ALLOWED
  # Files the user chose: exports saved where the user picked, imports read from the file
  # or folder the user pointed at.
  Editor/DayFeed/BatchExport.cpp
  Editor/Sharing/MemoCopyExportActions.cpp
  Editor/Sharing/MemoImageExporter.cpp
  Editor/Sharing/MonthMarkdownSaver.cpp
  Export/HTMLExporter.cpp
  Import/FlomoExport.cpp
  Import/PageFolderMediaSource.cpp
  # The free space of the disk an import writes to: no file is read or changed.
  Import/FlomoImporter.cpp
  # The user's private temporary and runtime folders: speech, audio work, pasted images and
  # clipboard copies before they are imported or handed on.
  AI/SpeechAudioFolder.cpp
  Core/Feishu/FeishuVoiceConverter.cpp
  Editor/Card/MemoCardReadAloud.cpp
  Editor/DayFeed/ComposerAttachmentIntake.cpp
  Editor/Focus/FocusAttachmentImporter.cpp
  Editor/Sharing/MarkdownCopyFolder.cpp
  Settings/VoiceTestModel.cpp
  Voice/PrivateVoiceFolder.cpp
  Voice/SegmentedTranscriber.cpp
  Shell/DataRootChoice.cpp
  # The application's own files: its bundled pages and icons, the speech model in its data
  # folder, the test root it makes before any data root is open, the file the installer
  # named to hear that the new build started.
  DesignSystem/DSIcons.cpp
  Diagrams/MermaidPages.cpp
  Voice/PocketSphinxEngine.cpp
  Shell/TestRootFolder.cpp
  Shell/UpdateReadyFile.cpp
  # Media kept outside the data root (a picture or recording the user picks, the read-aloud
  # audio in the private temporary folder): a file of the root goes through RootFiles there.
  Editor/Media/MediaFileGate.cpp)

# Files that still touch the data root beside the gate. Each leaves this list when its calls
# go through RootFiles (the check then fails until it does).
set(ZAVELO_ROOT_FILE_CALLS_BEING_ROUTED
  # Being routed through the gate by their owners now.
  Settings/DataHealthChecker.cpp
  Shell/UpdateService.cpp
  # Touching the root too, with nobody routing them yet: attachments opened, revealed and
  # downloaded, recordings made, recovered and transcribed, the bot's message log, an
  # import's clean-up.
  Core/Feishu/FeishuLogStore.cpp
  Editor/Card/AttachmentDownloader.cpp
  Editor/Card/MemoCardAttachmentActions.cpp
  Editor/DayFeed/ComposerModel.cpp
  Editor/Focus/FocusMemoEditorModel.cpp
  Editor/Media/AttachmentOpener.cpp
  Import/FlomoMemoWriter.cpp
  Voice/AudioContainer.cpp
  Voice/MicrophoneRecorder.cpp
  Voice/OpenAITranscriptionEngine.cpp)
