/* Added to the default linker script of a module library: the framework's component and
   test sections exist even while no unit puts anything into them. */
SECTIONS
{
  .ozmi_GetCompIndex : { KEEP(*(.ozmi_GetCompIndex)) . = .; }
  .ozmi_GetCompReg : { KEEP(*(.ozmi_GetCompReg)) . = .; }
  .ozmi_GetTestList : { KEEP(*(.ozmi_GetTestList)) . = .; }
}
INSERT AFTER .data;
