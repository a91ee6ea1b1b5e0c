// The map layer file (*.lyr): reading it into fresh lists that replace the
// layer's only when the whole file has read, and writing it whole to a
// temporary file renamed over the old one. Also the layer's section of the
// map profile.
#include <algorithm>
#include <cctype>
#include <limits>

#include "map/folderof.h"
#include "map/globeexception.h"
#include "map/maplayer.h"
#include "map/mmStream.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/inifiles.h"
#include "platform/numbers.h"
#include "platform/savefile.h"
#include "platform/streams.h"

namespace {

// Every record of a class block takes at least this many bytes (a brush,
// the smallest form, takes 5): a count larger than the bytes left allow is
// refused before anything is made.
constexpr int64_t MinRecordBytes = 4;

std::string BaseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder part with its final "/", empty without one.
std::string WithoutExtension(const std::string& name)
{
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool LessNoCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

int64_t BytesLeft(TStream& stream)
{
    return std::max<int64_t>(stream.Size() - stream.Position(), 0);
}

} // namespace

// Everything a file can change besides the lists.
struct TGlobeLayer::TProperties {
    TGeoRect Bounds;
    std::string Name;
    int32_t Tag = 0;
    int32_t MaxFontHeight = 0;
    int32_t ZoomMin = 0;
    int32_t ZoomMax = 0;
    TGlobeUnits ZoomUnits = TGlobeUnits::NauticalMile;
    bool Visible = true;
    bool Enabled = true;
    bool Animated = false;
    bool LoadOnDemand = false;
    bool OverrideVisible = false;
    bool Loaded = false;
};

TGlobeLayer::TProperties TGlobeLayer::SaveProperties() const
{
    return {Bounds,   name_,     Tag,       maxFontHeight_, zoomMin_,         zoomMax_,         zoomUnits_,
            visible_, enabled_, animated_, loadOnDemand_,  overrideVisible_, loaded_};
}

void TGlobeLayer::RestoreProperties(const TProperties& p)
{
    Bounds = p.Bounds;
    name_ = p.Name;
    Tag = p.Tag;
    maxFontHeight_ = p.MaxFontHeight;
    zoomMin_ = p.ZoomMin;
    zoomMax_ = p.ZoomMax;
    zoomUnits_ = p.ZoomUnits;
    visible_ = p.Visible;
    enabled_ = p.Enabled;
    animated_ = p.Animated;
    loadOnDemand_ = p.LoadOnDemand;
    overrideVisible_ = p.OverrideVisible;
    loaded_ = p.Loaded;
}

// ---------------------------------------------------------------------------
// Reading

void TGlobeLayer::SetFilename(const std::string& fileName)
{
    loaded_ = false;
    if (fileName.empty())
        return;
    if (map_)
        map_->DoProgress(1, Format("Loading Layer %s", {fileName}));
    filename_ = BaseName(fileName);
    directory_ = FolderOf(fileName);
    if (directory_.empty() && map_) {
        directory_ = map_->DataDirectory;
        if (!directory_.empty() && directory_.back() != '/')
            directory_ += '/';
    }
    if (map_ && map_->LayerProfile())
        ReadProfileSection(*map_->LayerProfile(), filename_);
    if (!loadOnDemand_)
        Load();
    if (map_) {
        map_->DoProgress(2, {});
        map_->Redraw();
    }
}

void TGlobeLayer::Load()
{
    if (filename_.empty())
        return;
    TBusyScope busy(map_);
    if (name_.empty())
        SetName(WithoutExtension(BaseName(filename_)));
    try {
        TMappedMemoryStream stream(FilePath());
        LoadFromFile(stream);
    } catch (const EMappedMemoryError& e) {
        // A file that cannot be opened or ends early: reported here, the
        // layer keeps what it held.
        if (map_)
            map_->ShowError(e.what());
    } catch (const EStreamError& e) {
        // The stream's own text does not say which file ended early.
        if (map_)
            map_->ShowError(std::string(e.what()) + " in " + FilePath());
    }
}

void TGlobeLayer::LoadFromFile(TStream& stream)
{
    const uint16_t version = StreamReadWord(stream);
    if (version != LayerFileVersion)
        throw EGlobeException("LoadFromFile: Invalid File Version %X in %s", {unsigned{version}, filename_});
    TGeoRect bounds;
    bounds.West = StreamReadInteger(stream);
    bounds.South = StreamReadInteger(stream);
    bounds.Width = StreamReadInteger(stream);
    bounds.Height = StreamReadInteger(stream);

    // Read into fresh lists with the old contents aside; they come back
    // unless the whole file reads.
    const TProperties old = SaveProperties();
    ListChanged();
    stashedObjects_.swap(objects_);
    stashedPresenters_.swap(presenters_);
    try {
        Bounds = bounds;
        ReadBlocks(stream);
    } catch (...) {
        // The records read so far leave the layer again.
        FreeObjects(objects_);
        FreePresenters(presenters_);
        ListChanged();
        objects_.swap(stashedObjects_);
        presenters_.swap(stashedPresenters_);
        RestoreProperties(old);
        if (map_)
            map_->Redraw();
        throw;
    }

    // The file has read: the old contents go.
    if (map_) {
        const TGlobeObject* selected = map_->GetSelectedObject();
        if (selected && selected->Layer == this &&
            std::find(stashedObjects_.begin(), stashedObjects_.end(), selected) != stashedObjects_.end())
            map_->SetSelectedObject(nullptr);
    }
    FreeObjects(stashedObjects_);
    FreePresenters(stashedPresenters_);

    loaded_ = true;
    // The file carries settings of its own; a map profile's section for the
    // layer keeps the last word, or a reopened profile would lose them.
    if (TCustomIniFile* profile = map_ ? map_->LayerProfile() : nullptr) {
        const std::string section = BaseName(filename_);
        if (!section.empty() && profile->SectionExists(section))
            ReadProfileSection(*profile, section);
    }
    if (map_)
        map_->DoProgress(0, Format("%s Loaded %d objects", {name_, ObjectCount()}));
    for (size_t i = 0; i < objects_.size(); ++i) {
        objects_[i]->UpdateBounds();
        objects_[i]->AfterLoad();
    }
    ObjectChanged();
    if (Bounds.Width == 0 || Bounds.Height == 0)
        UpdateBounds();
}

void TGlobeLayer::ReadBlocks(TStream& stream)
{
    if (!map_)
        throw EGlobeException("LoadFromFile: No map for %s", {filename_});
    const TGlobeClassRegistry& classes = map_->GlobeClasses();
    int32_t n = StreamReadInteger(stream);
    while (n > 0 && stream.Position() < stream.Size()) {
        if (n == LayerPropertyMarker) {
            ReadPropertyBlock(stream);
        } else {
            const std::string className = StreamReadShortString(stream);
            if (!classes.Find(className))
                throw EGlobeException("LoadFromFile: Unknown Globe Object Class %s in %s", {className, filename_});
            if (int64_t{n} * MinRecordBytes > BytesLeft(stream))
                throw EStreamError("Stream read error");
            for (int32_t i = 0; i < n; ++i) {
                TGlobePersistent* record = classes.Read(className, this, stream, filename_);
                if (auto* object = dynamic_cast<TGlobeObject*>(record)) {
                    // Raised again now that the object holds its data.
                    if (map_->OnObjectCreate)
                        map_->OnObjectCreate(map_, object);
                } else if (!dynamic_cast<TGlobePresenter*>(record)) {
                    // Layers keep drawing attributes only inside presenters.
                    delete record;
                }
                if (i > 0 && i % 1000 == 0)
                    map_->DoProgress(0, Format("%s Loaded %d objects", {name_, i}));
            }
        }
        n = StreamReadInteger(stream);
    }
}

void TGlobeLayer::ReadPropertyBlock(TStream& stream)
{
    const int32_t flags = StreamReadInteger(stream);
    const int32_t units = StreamReadInteger(stream) & 0xFF;
    const int32_t zoomMin = StreamReadInteger(stream);
    const int32_t zoomMax = StreamReadInteger(stream);
    const int32_t maxFontHeight = StreamReadInteger(stream);
    const int32_t length = StreamReadInteger(stream);
    if (length < 0 || length > BytesLeft(stream))
        throw EStreamError("Stream read error");
    std::string name(static_cast<size_t>(length), '\0');
    stream.ReadBuffer(name.data(), length);
    // The tag is optional: the end marker may follow the name at once. A
    // tag equal to the end marker is followed by the marker itself (no block
    // count can be that large), so two markers in a row are tag and end.
    const int32_t next = StreamReadInteger(stream);
    bool hasTag = next != LayerPropertyEnd;
    if (!hasTag && BytesLeft(stream) >= 4) {
        const int64_t at = stream.Position();
        if (StreamReadInteger(stream) == LayerPropertyEnd)
            hasTag = true;
        else
            stream.SetPosition(at);
    } else if (hasTag) {
        StreamReadInteger(stream);  // the end marker
    }
    // Every user of the unit indexes the unit table with it.
    if (units >= GlobeUnitsCount)
        throw EGlobeException("LoadFromFile: Bad Zoom Unit %d in %s", {units, filename_});

    SetEnabled((flags & 2) != 0);
    SetAnimated((flags & 4) != 0);
    SetVisible((flags & 8) != 0);
    SetLoadOnDemand((flags & 16) != 0);
    SetOverrideVisible((flags & 32) != 0);
    zoomUnits_ = static_cast<TGlobeUnits>(units);
    zoomMin_ = zoomMin;
    zoomMax_ = zoomMax;
    maxFontHeight_ = maxFontHeight;
    SetName(Cp1252ToUtf8(name));
    if (hasTag)
        Tag = next;
}

// ---------------------------------------------------------------------------
// Writing

std::vector<uint8_t> TGlobeLayer::SaveToBytes()
{
    TMemoryStream stream;
    StreamWriteWord(stream, static_cast<int16_t>(LayerFileVersion));
    StreamWriteInteger(stream, Bounds.West);
    StreamWriteInteger(stream, Bounds.South);
    StreamWriteInteger(stream, Bounds.Width);
    StreamWriteInteger(stream, Bounds.Height);

    const std::vector<std::string> classNames =
        map_ ? map_->GlobeClasses().ClassNames() : std::vector<std::string>{};
    // One block per registered class with members, in the registry's order.
    const auto writeBlocks = [&stream, &classNames](const auto& records) {
        for (const std::string& className : classNames) {
            std::vector<TGlobePersistent*> members;
            for (auto* record : records) {
                if (className == record->ClassName())
                    members.push_back(record);
            }
            if (members.empty())
                continue;
            StreamWriteInteger(stream, static_cast<int32_t>(members.size()));
            StreamWriteShortString(stream, className);
            for (TGlobePersistent* record : members)
                record->SaveToStream(stream);
        }
    };
    writeBlocks(presenters_);
    writeBlocks(objects_);

    StreamWriteInteger(stream, LayerPropertyMarker);
    const int32_t flags = 1 | (enabled_ ? 2 : 0) | (animated_ ? 4 : 0) | (visible_ ? 8 : 0) |
                          (loadOnDemand_ ? 16 : 0) | (overrideVisible_ ? 32 : 0);
    StreamWriteInteger(stream, flags);
    StreamWriteInteger(stream, static_cast<int32_t>(zoomUnits_));
    StreamWriteInteger(stream, zoomMin_);
    StreamWriteInteger(stream, zoomMax_);
    StreamWriteInteger(stream, maxFontHeight_);
    const std::string name = Utf8ToCp1252(name_);
    StreamWriteInteger(stream, static_cast<int32_t>(name.size()));
    stream.WriteBuffer(name.data(), static_cast<int64_t>(name.size()));
    StreamWriteInteger(stream, Tag);
    StreamWriteInteger(stream, LayerPropertyEnd);
    StreamWriteInteger(stream, 0);
    return stream.Data();
}

void TGlobeLayer::SaveToFile(const std::string& fileName)
{
    TBusyScope busy(map_);
    DeleteUnusedPresenters();
    std::stable_sort(presenters_.begin(), presenters_.end(), [](const TGlobePresenter* a, const TGlobePresenter* b) {
        return LessNoCase(a->ClassName(), b->ClassName());
    });
    std::vector<uint8_t> bytes;
    int code = 0;
    try {
        bytes = SaveToBytes();
        code = WriteFileAtomic(fileName, bytes.data(), bytes.size());
    } catch (...) {
        filename_ = BaseName(fileName);
        if (const std::string folder = FolderOf(fileName); !folder.empty())
            directory_ = folder;
        throw;
    }
    // The layer loads from where it was written: the name and its folder.
    filename_ = BaseName(fileName);
    directory_ = FolderOf(fileName);
    if (code != 0)
        throw EStreamError(Format("Cannot create file \"%s\". %s", {fileName, SysErrorMessage(code)}), code);
}

// ---------------------------------------------------------------------------
// The layer's profile section

void TGlobeLayer::ReadProfileSection(TCustomIniFile& ini, const std::string& section)
{
    SetName(ini.ReadString(section, "Name", name_));
    SetEnabled(ini.ReadInteger(section, "Enabled", 1) != 0);
    SetVisible(ini.ReadInteger(section, "Visible", 1) != 0);
    SetAnimated(ini.ReadInteger(section, "Animated", 0) != 0);
    SetLoadOnDemand(ini.ReadInteger(section, "LoadOnDemand", 0) != 0);
    SetZoomUnits(StrToUnits(ini.ReadString(section, "ZoomUnits", UnitsToStr(TGlobeUnits::NauticalMile))));
    SetZoomMin(ini.ReadInteger(section, "ZoomMin", 0));
    SetZoomMax(ini.ReadInteger(section, "ZoomMax", 0));
    SetMaxFontHeight(ini.ReadInteger(section, "MaxFontHeight", 0));
}

void TGlobeLayer::WriteProfileSection(TCustomIniFile& ini, const std::string& section) const
{
    ini.WriteString(section, "Name", name_);
    if (!enabled_)
        ini.WriteInteger(section, "Enabled", 0);
    if (!visible_)
        ini.WriteInteger(section, "Visible", 0);
    if (animated_)
        ini.WriteInteger(section, "Animated", 1);
    if (loadOnDemand_)
        ini.WriteInteger(section, "LoadOnDemand", 1);
    if (zoomUnits_ != TGlobeUnits::NauticalMile)
        ini.WriteString(section, "ZoomUnits", UnitsToStr(zoomUnits_));
    if (zoomMin_ != 0)
        ini.WriteInteger(section, "ZoomMin", zoomMin_);
    if (zoomMax_ != 0)
        ini.WriteInteger(section, "ZoomMax", zoomMax_);
    if (maxFontHeight_ != 0)
        ini.WriteInteger(section, "MaxFontHeight", maxFontHeight_);
}

void TGlobeLayer::SaveToIni()
{
    TCustomIniFile* ini = map_ ? map_->LayerProfile() : nullptr;
    if (!ini)
        return;
    const std::string section = BaseName(filename_);
    ini->EraseSection(section);
    WriteProfileSection(*ini, section);
}
