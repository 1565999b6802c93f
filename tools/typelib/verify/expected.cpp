/*
 * Holds constexpr tables describing what a type-library record is expected to carry. They cover
 * the short names each namespace declares of each kind, the methods of selected interfaces, the
 * fields and constants of selected structures, the members of selected enumerations, the direct
 * parent of each error, and which definitions or methods carry which attribute. Entries are
 * compact text: names are split by spaces, and items by ', ' or '; ', so whoever reads them must
 * split them. The accessors at the end return spans over these arrays, which have static storage,
 * so the spans stay valid for the whole program.
 */
#include "expected.h"

#include <array>

namespace typelib::detail {
namespace {

using layout::Kind;

// Definition namespaces, used only by the groups in kNames. The other tables name definitions by
// their short name alone, with no namespace.
constexpr std::string_view kOzmi = "com.tarsil.ozmi";
constexpr std::string_view kAsync = "com.tarsil.ozmi.experimental_async_2023_09";
constexpr std::string_view kService = "com.tarsil.vantor.connectivity_controller";

// One group per namespace and kind: its namespace, its union kind and the space-separated short
// names that namespace declares of that kind. A namespace gets no group for a kind it has none of;
// for example, kAsync has no structures or errors. The element type is deduced from the first
// initializer, so every entry must be a NameGroup.
constexpr std::array kNames = {
    NameGroup{kOzmi, Kind::Interface,
              "IArrayType IAttributesProvider IBoundMethod IByteBuffer IByteBufferMapping "
              "ICallableInterface ICallableMethod ICloseable IComponentLoadContext IComponentLoader "
              "IComponentLoaderRegistrar IConfig IConfigBuilder IConstant ICredential IDataObject "
              "IDataObjectBuilder IDataObjectBuilderType IDataObjectType IDefaultLoggerConfigurator "
              "IDso IDsoLoader IEnumMember IEnumType IEnvironment IEnvironment2 IError IErrorType "
              "IField IFileDescriptor IFileDescriptorFactory IInfoNode IInterfaceProxyFactory "
              "IInterfaceType IInvocationHandler ILogFilter ILogger ILoggerWithUuid "
              "ILoggingConfiguration IMethod IMutableByteBuffer IMutableByteBufferMapping IParameter "
              "IPointerType IPrimitiveType IProcess IProcessEnvironment IRuntime IRuntimeFactory "
              "IStandard IStructType ISubscription IType ITypeResolver ITypeVisitor IUserDefinedType "
              "IVariant IVariantFactory IVariantVisitor"},
    NameGroup{kOzmi, Kind::Struct,
              "Attribute BoolAbsenceIs Deprecated Experimental FloatAbsenceIs IntAbsenceIs Locale "
              "LogFilterResult MonotonicDuration MonotonicInstant NativePointer NumericConstants "
              "Optional QiFlags RawTimeValue RealTimeDuration RealTimeInstant StringAbsenceIs "
              "TimeZone Unsafe Uuid"},
    NameGroup{kOzmi, Kind::Enum,
              "LogLevel ParameterDirection PointerKind PointerReturn PrimitiveKind VariantValueType"},
    NameGroup{kOzmi, Kind::Error,
              "AbiBreakError AccessDeniedError BadImplCastError BaseError DeviceError "
              "DynamicLoadingError ExecutorStoppedError FileSystemError ForeignError "
              "ForeignInvalidArgumentError ForeignLogicError ForeignOutOfBoundsError "
              "ForeignRuntimeError InvalidArgumentError InvalidOperationError IoError LogicError "
              "MalformedErrorError NetworkError NoSuchComponentError NoSuchInterfaceError "
              "NotSupportedError NullPointerError OperationCancelledError OutOfBoundsError "
              "OutOfMemoryError OzmiInternalError RangeError ReadOnlyError SecurityError TimeoutError"},
    NameGroup{kAsync, Kind::Interface,
              "IAsyncBase IAsyncCallCompletionListener IAsyncCallObject IAsyncInterfaceAccess IRunnable"},
    NameGroup{kAsync, Kind::Enum, "AsyncCallState"},
    NameGroup{kService, Kind::Interface,
              "IAccessory IAccessory2 IAccessory3 IAccessoryFilter IAccessoryFilterBuilder "
              "IAccessoryInformationListener IAccessoryInformationListener2 IAssociationController "
              "IAssociationStateInformation IAssociationStateListener IAutoPairController "
              "IAutoPairListener IAutoPairSettings IAutoPairSettingsBuilder IBluetoothInformation "
              "IBluetoothPairingController IBluetoothPairingListener IBluetoothPairingRequest "
              "IBluetoothPairingResponse IBluetoothPairingResponseBuilder ICapabilityStateListener "
              "ICapabilityStateListener2 ICapabilitySupportedListener IConfigurationEntry "
              "IConnectedListListener IConnectionController IConnectionSettings "
              "IConnectionStateInformation IConnectionStateListener IConnectivityController "
              "IConnectivityManager IDiscoveryController IDiscoveryListener IDiscoverySettings "
              "IDiscoverySettingsBuilder IErrorListener IFeatureOrvia ILocalBluetoothInformation "
              "IMonitor IProjectionAccessory IProjectionAccessoryBuilder IProjectionController "
              "IProtocol IProtocolController IProtocolListener IRemoteController IRemoteDfuController "
              "IRemoteDfuController2 IRemoteDfuListener IUsbInformation IVisibilityController "
              "IVisibilityListener IVisibilitySettings IVisibilitySettingsBuilder IVisibilityState"},
    NameGroup{kService, Kind::Struct,
              "AccessoryCategory AssociationState AutoPairState BluetoothPairingVariant Capability "
              "CarPlaySettings ConnectionState DisconnectionReason MacAddress Protocol"},
    NameGroup{kService, Kind::Error,
              "Busy ConnectivityError Fail NotFound OutOfResources ServerDisconnected TryAgain"},
};

// Each entry holds the interface name, a hex number, the parent interface's name (empty only for
// IStandard) and its own methods. Methods are written as 'index name(param: TYPE, ...) -> RESULT',
// separated by '; ', or as the word none when the interface adds no methods. A method with no '->'
// has a VOID result, and a trailing '?' marks a nullable interface. Indexes continue from the
// parent's last one: IStandard holds 0 to 2, so its direct children start at 3, and IAccessory2
// starts at 23 after IAccessory's 22.
constexpr std::array kInterfaces = {
    ListedInterface{"IStandard", 0xb9e8c75c, "",
        "0 addRef(); 1 release(); "
        "2 tryQueryInterface(interfaceName: STRING, hash: I32, flags: I32) -> IStandard?"},
    ListedInterface{"IError", 0x6813ccad, "IStandard",
        "3 getTypes() -> STRING; 4 getMessage() -> STRING"},
    ListedInterface{"IProcess", 0xa27169e6, "IStandard",
        "3 getComponent(name: STRING) -> IStandard; 4 tryGetComponent(name: STRING) -> IStandard?; "
        "5 makeError(types: STRING, message: STRING) -> IError"},
    ListedInterface{"ILogger", 0xd5dfbba4, "IStandard",
        "3 log(level: LogLevel, message: STRING, associatedError: IError?); "
        "4 isEnabled(level: LogLevel) -> BOOL; 5 getChild(suffix: STRING) -> ILogger"},
    ListedInterface{"IDefaultLoggerConfigurator", 0xdcfe5dc9, "IStandard",
        "3 setDisabled(); 4 setMinimumLogLevel(level: LogLevel)"},
    ListedInterface{"ISubscription", 0xb65bca57, "IStandard",
        "3 unsubscribe()"},
    ListedInterface{"IConnectivityManager", 0x4fc88bc1, "IStandard",
        "3 getConnectivityController() -> IConnectivityController"},
    ListedInterface{"IConnectivityController", 0xc158be81, "IStandard",
        "3 getProjectionController() -> IProjectionController; "
        "4 makeDiscoveryController() -> IDiscoveryController; "
        "5 getProtocolController() -> IProtocolController; "
        "6 getAutoPairController() -> IAutoPairController; 7 getMonitor() -> IMonitor; "
        "8 getConnectionController() -> IConnectionController; "
        "9 getVisibilityController() -> IVisibilityController; "
        "10 getRemoteControlController() -> IRemoteController; "
        "11 getAssociationController() -> IAssociationController; "
        "12 makeAccessoryFilterBuilder() -> IAccessoryFilterBuilder; "
        "13 getConnectedAccessories(filter: IAccessoryFilter?) -> IAccessory[]; "
        "14 getAssociatedAccessories(filter: IAccessoryFilter?) -> IAccessory[]; "
        "15 getDiscoveredAccessories(filter: IAccessoryFilter?) -> IAccessory[]; "
        "16 getAccessoryByAddress(address: const MacAddress&) -> IAccessory; "
        "17 getAccessoryByIdentity(identity: STRING) -> IAccessory; "
        "18 addErrorListener(listener: IErrorListener) -> ISubscription"},
    ListedInterface{"IDiscoveryController", 0x2efe6f18, "IStandard",
        "3 makeSettingsBuilder() -> IDiscoverySettingsBuilder; "
        "4 start(settings: IDiscoverySettings, listener: IDiscoveryListener); 5 stop()"},
    ListedInterface{"IDiscoverySettingsBuilder", 0x6232710b, "IStandard",
        "3 addProtocol(protocol: const Protocol&) -> IDiscoverySettingsBuilder; "
        "4 duration(duration: RealTimeDuration) -> IDiscoverySettingsBuilder; "
        "5 addAccessoryCategory(category: const AccessoryCategory&) -> IDiscoverySettingsBuilder; "
        "6 build() -> IDiscoverySettings"},
    ListedInterface{"IVisibilityController", 0xfc126fca, "IStandard",
        "3 makeVisibilitySettingsBuilder() -> IVisibilitySettingsBuilder; "
        "4 addStateListener(listener: IVisibilityListener) -> ISubscription; "
        "5 start(settings: IVisibilitySettings); 6 stop(); 7 getState() -> IVisibilityState"},
    ListedInterface{"IVisibilitySettingsBuilder", 0x10710be0, "IStandard",
        "3 addProtocol(protocol: const Protocol&) -> IVisibilitySettingsBuilder; "
        "4 discoverable(discoverable: BOOL) -> IVisibilitySettingsBuilder; "
        "5 connectable(connectable: BOOL) -> IVisibilitySettingsBuilder; "
        "6 duration(duration: RealTimeDuration) -> IVisibilitySettingsBuilder; "
        "7 build() -> IVisibilitySettings"},
    ListedInterface{"IAutoPairController", 0xc4df5766, "IStandard",
        "3 makeSettingsBuilder() -> IAutoPairSettingsBuilder; "
        "4 addListener(listener: IAutoPairListener) -> ISubscription; "
        "5 start(settings: IAutoPairSettings); 6 stop()"},
    ListedInterface{"IAutoPairSettingsBuilder", 0x44c02c7c, "IStandard",
        "3 addProtocol(protocol: const Protocol&) -> IAutoPairSettingsBuilder; "
        "4 addAccessoryCategory(category: const AccessoryCategory&) -> IAutoPairSettingsBuilder; "
        "5 duration(duration: RealTimeDuration) -> IAutoPairSettingsBuilder; "
        "6 build() -> IAutoPairSettings"},
    ListedInterface{"IMonitor", 0xaa28c5ec, "IStandard",
        "3 addAccessoryInformationListener(listener: IAccessoryInformationListener) -> ISubscription; "
        "4 addConnectionStateListener(listener: IConnectionStateListener) -> ISubscription; "
        "5 addAssociationStateListener(listener: IAssociationStateListener) -> ISubscription; "
        "6 addCapabilityStateListener(listener: ICapabilityStateListener) -> ISubscription; "
        "7 addCapabilitySupportedListener(listener: ICapabilitySupportedListener) -> ISubscription; "
        "8 addConnectionListListener(listener: IConnectedListListener) -> ISubscription"},
    ListedInterface{"IAssociationController", 0x6ea516c7, "IStandard",
        "3 getBluetoothPairingController() -> IBluetoothPairingController; "
        "4 isAssociationInProgress() -> BOOL"},
    ListedInterface{"IBluetoothPairingController", 0x1abbd2be, "IStandard",
        "3 addRequestListener(listener: IBluetoothPairingListener) -> ISubscription; "
        "4 makeResponseBuilder() -> IBluetoothPairingResponseBuilder; "
        "5 sendResponse(accessory: IAccessory, response: IBluetoothPairingResponse); "
        "6 start(accessory: IAccessory); 7 stop(accessory: IAccessory); "
        "8 unpair(accessory: IAccessory)"},
    ListedInterface{"IBluetoothPairingRequest", 0x6af12564, "IStandard",
        "3 getKey() -> STRING; 4 getVariant() -> BluetoothPairingVariant"},
    ListedInterface{"IBluetoothPairingResponseBuilder", 0x6f491733, "IStandard",
        "3 accept(accept: BOOL) -> IBluetoothPairingResponseBuilder; "
        "4 key(key: STRING) -> IBluetoothPairingResponseBuilder; "
        "5 variant(variant: const BluetoothPairingVariant&) -> IBluetoothPairingResponseBuilder; "
        "6 build() -> IBluetoothPairingResponse"},
    ListedInterface{"IConnectionController", 0x4cefd961, "IStandard",
        "3 connect(accessory: IAccessory); 4 disconnect(accessory: IAccessory); "
        "5 setMaximumConnections(protocol: const Protocol&, max: I32); "
        "6 getMaximumConnections(protocol: const Protocol&) -> I32"},
    ListedInterface{"IConnectionStateInformation", 0xaaf80ec1, "IStandard",
        "3 getDisconnectionReason() -> DisconnectionReason"},
    ListedInterface{"IRemoteController", 0xd80c6c62, "IStandard",
        "3 getRemoteDfuController(accessory: IAccessory) -> IRemoteDfuController"},
    ListedInterface{"IRemoteDfuController", 0xc1d23e44, "IStandard",
        "3 addListener(listener: IRemoteDfuListener) -> ISubscription; 4 start()"},
    ListedInterface{"IRemoteDfuController2", 0x85970361, "IRemoteDfuController",
        "5 startForcedDfu()"},
    ListedInterface{"IAccessory", 0x0198f806, "IStandard",
        "3 getName() -> STRING; 4 getIdentity() -> STRING; 5 getCategory() -> AccessoryCategory; "
        "6 getCapabilities() -> Capability[]; 7 getProtocol() -> Protocol; "
        "8 getAliases() -> IAccessory[]; 9 getSerialNumber() -> STRING; "
        "10 getFirmwareVersion() -> STRING; 11 getVendorId() -> I32; 12 getProductId() -> I32; "
        "13 getSkuId() -> STRING; 14 getBatteryLevelInPercent() -> I32; "
        "15 getBluetoothInformation() -> IBluetoothInformation; "
        "16 getUsbInformation() -> IUsbInformation; 17 isConnected() -> BOOL; "
        "18 isAssociated() -> BOOL; 19 getCapabilitiesConnected() -> Capability[]; "
        "20 getLastConnectedDate() -> RealTimeInstant; "
        "21 getLastDisconnectedDate() -> RealTimeInstant; "
        "22 getLastAssociationDate() -> RealTimeInstant"},
    ListedInterface{"IAccessory2", 0xbab75e88, "IAccessory",
        "23 getAvailableFirmwareVersion() -> STRING"},
    ListedInterface{"IAccessory3", 0xdd43910c, "IAccessory2",
        "24 getConfiguration() -> IConfigurationEntry"},
    ListedInterface{"IBluetoothInformation", 0x57558a92, "IStandard",
        "3 getMacAddress() -> MacAddress"},
    ListedInterface{"IConfigurationEntry", 0xc023c8f2, "IStandard",
        "3 getFeatureOrvia() -> IFeatureOrvia"},
    ListedInterface{"IFeatureOrvia", 0xbb42b170, "IStandard",
        "3 isIconOrvia() -> BOOL; 4 isIconMic() -> BOOL; 5 isIconOrviaMic() -> BOOL"},
    ListedInterface{"IDiscoverySettings", 0x946a9c0b, "IStandard",
        "none"},
    ListedInterface{"IVisibilitySettings", 0x4131eacb, "IStandard",
        "none"},
    ListedInterface{"IAutoPairSettings", 0xcfc340f4, "IStandard",
        "none"},
    ListedInterface{"IBluetoothPairingResponse", 0x648a1987, "IStandard",
        "none"},
    ListedInterface{"IAccessoryFilter", 0x825da294, "IStandard",
        "none"},
    ListedInterface{"IAssociationStateInformation", 0xdeba3e8a, "IStandard",
        "none"},
    ListedInterface{"IErrorListener", 0x72571650, "IStandard",
        "3 onCriticalError()"},
    ListedInterface{"IDiscoveryListener", 0x31eda6c8, "IStandard",
        "3 onDiscoveryStarted(controller: IDiscoveryController); "
        "4 onDiscoveryStopped(controller: IDiscoveryController); "
        "5 onDiscovered(controller: IDiscoveryController, accessories: IAccessory[])"},
    ListedInterface{"IVisibilityListener", 0xbbc473d4, "IStandard",
        "3 onStarted(controller: IVisibilityController); "
        "4 onStopped(controller: IVisibilityController)"},
    ListedInterface{"IAutoPairListener", 0x4cdb58a8, "IStandard",
        "3 onStateChanged(controller: IAutoPairController, state: const AutoPairState&); "
        "4 onAutoPaired(controller: IAutoPairController, accessory: IAccessory)"},
    ListedInterface{"IAssociationStateListener", 0x4c9e1883, "IStandard",
        "3 onStateChanged(accessory: IAccessory, state: const AssociationState&, information: IAssociationStateInformation?)"},
    ListedInterface{"IConnectionStateListener", 0x146ef284, "IStandard",
        "3 onStateChanged(accessory: IAccessory, state: const ConnectionState&, information: IConnectionStateInformation?)"},
    ListedInterface{"IAccessoryInformationListener", 0x8d0b3bee, "IStandard",
        "3 onBatteryLevelChanged(accessory: IAccessory, level: I32); "
        "4 onAliasAdded(accessory: IAccessory, alias: IAccessory); "
        "5 onAliasRemoved(accessory: IAccessory, alias: IAccessory); "
        "6 onNameChanged(accessory: IAccessory, name: STRING)"},
    ListedInterface{"IAccessoryInformationListener2", 0xc6fe9245, "IAccessoryInformationListener",
        "7 onFirmwareVersionAvailable(accessory: IAccessory, firmwareVersion: STRING)"},
    ListedInterface{"IRemoteDfuListener", 0x6a38e4f0, "IStandard",
        "3 onStarted(controller: IRemoteDfuController); "
        "4 onUpdated(controller: IRemoteDfuController); 5 onFailed(controller: IRemoteDfuController)"},
    ListedInterface{"IBluetoothPairingListener", 0xdeef88ba, "IStandard",
        "3 onRequestReceived(controller: IBluetoothPairingController, accessory: IAccessory, request: IBluetoothPairingRequest); "
        "4 onCompleted(controller: IBluetoothPairingController, accessory: IAccessory, state: const AssociationState&)"},
};

// Each entry holds the structure name, a hex number, its fields as 'name: TYPE' joined by ', '
// (none when there are no fields) and its constants. In the single-field 'value: STRING'
// structures, the constants are bare names. This matches the model's form for a constant with no
// scalar, which is a value of the structure itself. QiFlags and NumericConstants instead give
// 'NAME: TYPE = value'. 'U8[6]' is a fixed-length array of six bytes, and nan, inf and -inf are
// spelled as words.
constexpr std::array kStructs = {
    ListedStruct{"Protocol", 0xf3892c55, "value: STRING",
        "ANY, BLUETOOTH, USB"},
    ListedStruct{"AccessoryCategory", 0x1d81a317, "value: STRING",
        "UNKNOWN, ANY, REMOTE_CONTROLLER, GAME_CONTROLLER, AUDIO_VIDEO, NETWORKING, PERIPHERAL, COMPUTER, WEARABLE, IMAGING, HEALTH, PHONE, TOY"},
    ListedStruct{"Capability", 0x7a77a15b, "value: STRING",
        "AUDIO_SINK, AUDIO_SOURCE, CALL_GATEWAY, CALL_CLIENT, WIRELESS_CARPLAY, WIRED_CARPLAY, IAP2_PHONE, ANDROID_AUTO, PHONEBOOK_SERVER, PHONEBOOK_CLIENT, MESSAGING_SERVER, MESSAGING_CLIENT, KEYBOARD, POINTING, HEARING_AID, IR_BLAST, RINGABLE"},
    ListedStruct{"AutoPairState", 0x32c9b6b9, "value: STRING",
        "UNKNOWN, STARTED, STOPPED, ABORTED, PAIRED"},
    ListedStruct{"AssociationState", 0x4811ef81, "value: STRING",
        "UNKNOWN, PAIRED, UNPAIRED, ASSOCIATING, DISASSOCIATING, ASSOCIATION_ABORTED, DISASSOCIATION_ABORTED"},
    ListedStruct{"ConnectionState", 0x805a5fda, "value: STRING",
        "UNKNOWN, CONNECTED, DISCONNECTED, REJECTED, CONNECTING, DISCONNECTING, CONNECTING_ABORTED, DISCONNECTING_ABORTED"},
    ListedStruct{"DisconnectionReason", 0xa7a2d3f9, "value: STRING",
        "NO_ERROR, REMOTE_USER_TERMINATED, HOST_USER_TERMINATED, GENERAL_ERROR"},
    ListedStruct{"BluetoothPairingVariant", 0x5b274560, "value: STRING",
        "UNKNOWN, DISPLAY, INPUT, COMPARE, CONSENT"},
    ListedStruct{"MacAddress", 0x670f93a6, "bytes: U8[6]", "none"},
    ListedStruct{"RealTimeDuration", 0x5ab32a18, "time: RawTimeValue", "none"},
    ListedStruct{"RealTimeInstant", 0x35ad85d9, "time: RawTimeValue", "none"},
    ListedStruct{"RawTimeValue", 0x6c150ab2, "seconds: I64, nanoseconds: I32", "none"},
    ListedStruct{"QiFlags", 0xbddb45aa, "none",
                 "RETURN_UNKNOWN_FLAGS: I32 = 1, MOVE_REFERENCE: I32 = 2"},
    ListedStruct{"NumericConstants", 0, "none",
                 "I8_MAX: I8 = 127, I8_MIN: I8 = -128, U8_MAX: U8 = 255, I16_MAX: I16 = 32767, "
                 "I16_MIN: I16 = -32768, U16_MAX: U16 = 65535, I32_MAX: I32 = 2147483647, "
                 "I32_MIN: I32 = -2147483648, U32_MAX: U32 = 4294967295, "
                 "I64_MIN: I64 = -9223372036854775808, I64_MAX: I64 = 9223372036854775807, "
                 "U64_MAX: U64 = 18446744073709551615, NOT_A_NUMBER: DOUBLE = nan, "
                 "POSITIVE_INFINITY: DOUBLE = inf, NEGATIVE_INFINITY: DOUBLE = -inf"},
};

// Each entry holds the enumeration name, a hex number, the underlying primitive spelled as in
// kPrimitiveNames, and its members as 'NAME = value'. These are four of the enumerations kNames
// lists. PrimitiveKind numbers VOID 0 to STRING 12 in the same order as layout::PrimitiveKind, and
// ParameterDirection matches layout::Direction: IN 0, OUT 1, INOUT 2.
constexpr std::array kEnums = {
    ListedEnum{"LogLevel", 0xc2b8d64e, "I8", "DEBUG = 0, INFO = 1, WARNING = 2, ERROR = 3, FATAL = 4"},
    ListedEnum{"PrimitiveKind", 0, "U8",
               "VOID = 0, BOOL = 1, I8 = 2, U8 = 3, I16 = 4, U16 = 5, I32 = 6, U32 = 7, I64 = 8, "
               "U64 = 9, FLOAT = 10, DOUBLE = 11, STRING = 12"},
    ListedEnum{"ParameterDirection", 0, "U8", "IN = 0, OUT = 1, INOUT = 2"},
    ListedEnum{"PointerKind", 0, "U8", "NULLABLE = 0, NON_NULLABLE = 1"},
};

// Each entry holds a parent error and the space-separated errors that derive from it directly.
// Every error kNames lists, in either namespace, appears here as a child exactly once, except
// BaseError, which is the root. A full chain is found by following parents, for example
// ForeignOutOfBoundsError to OutOfBoundsError to InvalidArgumentError to BaseError. Groups mix
// namespaces: ConnectivityError belongs to the service namespace, but its parent is the core
// BaseError.
constexpr std::array kErrorParents = {
    ErrorGroup{"BaseError",
               "AbiBreakError BadImplCastError ConnectivityError DeviceError ExecutorStoppedError "
               "ForeignError ForeignInvalidArgumentError ForeignLogicError ForeignRuntimeError "
               "InvalidArgumentError InvalidOperationError IoError LogicError MalformedErrorError "
               "NoSuchComponentError NoSuchInterfaceError NotSupportedError OperationCancelledError "
               "OutOfMemoryError OzmiInternalError ReadOnlyError SecurityError TimeoutError"},
    ErrorGroup{"ConnectivityError", "Busy Fail NotFound OutOfResources ServerDisconnected TryAgain"},
    ErrorGroup{"InvalidArgumentError", "NullPointerError OutOfBoundsError RangeError"},
    ErrorGroup{"OutOfBoundsError", "ForeignOutOfBoundsError"},
    ErrorGroup{"IoError", "DynamicLoadingError FileSystemError NetworkError"},
    ErrorGroup{"SecurityError", "AccessDeniedError"},
};

// Each entry is 'target: attribute'. The target is a definition or an Interface.method, and the
// attribute is a structure listed in kNames. Entries are sorted in byte order of the whole string,
// so IVariant comes before IntAbsenceIs because 'V' sorts before 'n'. The size 15 is written out
// explicitly. An extra initializer therefore fails to compile, while a missing one would leave an
// empty string_view at the end, so the count must change together with the list.
constexpr std::array<std::string_view, 15> kAttributes = {
    "Attribute: Attribute",
    "BoolAbsenceIs: Attribute",
    "Deprecated: Attribute",
    "Experimental: Attribute",
    "FloatAbsenceIs: Attribute",
    "IByteBufferMapping.getMapPointer: Unsafe",
    "IFileDescriptor.getFd: Unsafe",
    "IFileDescriptorFactory.makeFileDescriptor: Unsafe",
    "IVariant.moveFromNativeMemory: Unsafe",
    "IVariant.moveIntoNativeMemory: Unsafe",
    "IntAbsenceIs: Attribute",
    "NativePointer: Unsafe",
    "Optional: Attribute",
    "StringAbsenceIs: Attribute",
    "Unsafe: Attribute",
};

}  // namespace

// Each accessor returns a span over its whole table, with the entry count the compiler derived
// from the initializer list. Because the arrays have static storage, callers may keep these spans
// for as long as they like.
std::span<const NameGroup> ExpectedNames() { return kNames; }
std::span<const ListedInterface> ListedInterfaces() { return kInterfaces; }
std::span<const ListedStruct> ListedStructs() { return kStructs; }
std::span<const ListedEnum> ListedEnums() { return kEnums; }
std::span<const ErrorGroup> ErrorParents() { return kErrorParents; }
// Unlike the other tables, this one has its element type and size written out, so the span's
// element type is std::string_view itself rather than a listing struct.
std::span<const std::string_view> ExpectedAttributes() { return kAttributes; }

}  // namespace typelib::detail
